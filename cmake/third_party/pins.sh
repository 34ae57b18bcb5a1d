# The third-party sources built for the cross-builds, each pinned once: the
# version of Debian's source package and the SHA-256 of its .dsc file (whose
# own checksums cover the rest). Sourced by the scripts beside it.
freeglut_version=3.4.0-1
freeglut_dsc_sha256=74bbbf431dd96a8984603a6d9b1cac8ccfdfe9e2f57fee46924579f3e1a3ca78
sdl2_version=2.26.5+dfsg-1
sdl2_dsc_sha256=95b9a18130d98164e7856eca8ac1a2eb65d822ac4872ef8862ceed2cb1662136
