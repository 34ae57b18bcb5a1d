# The third-party sources built for the cross-builds, each pinned once: the
# version of Debian's source package and the SHA-256 of its .dsc file (whose
# own checksums cover the rest). Sourced by the scripts beside it.
freeglut_version=3.4.0-1
freeglut_dsc_sha256=74bbbf431dd96a8984603a6d9b1cac8ccfdfe9e2f57fee46924579f3e1a3ca78
