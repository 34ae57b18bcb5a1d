#!/usr/bin/env python3
"""make-zip.py ZIP FOLDER EPOCH FILE...: the portable zip, every FILE in one
folder FOLDER, each stored with the time EPOCH (seconds since 1970, as UTC) and
as Windows makes zips: no owner, no Unix mode bits, no extra fields. So the same
files and the same EPOCH give the same bytes, whoever builds them and whenever."""
import os
import sys
import time
import zipfile

# A zip stores times from 1980 on, to the even second.
EARLIEST = 315532800


def entry(name, epoch, is_folder):
    info = zipfile.ZipInfo(name, time.gmtime(max(epoch, EARLIEST))[:6])
    info.create_system = 0  # MS-DOS: attributes only, no owner or mode
    info.external_attr = 0x10 if is_folder else 0x20  # directory, or archive
    info.compress_type = zipfile.ZIP_STORED if is_folder else zipfile.ZIP_DEFLATED
    return info


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    out, folder, epoch, files = argv[1], argv[2], argv[3], argv[4:]
    if not epoch.isdigit():
        sys.exit("make-zip.py: the time must be whole seconds since 1970, not %r" % epoch)
    epoch = int(epoch)
    names = [os.path.basename(f) for f in files]
    if len(set(names)) != len(names):
        sys.exit("make-zip.py: two files of one name: %s" % names)
    with zipfile.ZipFile(out + ".tmp", "w") as z:
        z.writestr(entry(folder + "/", epoch, True), b"")
        for path, name in sorted(zip(files, names), key=lambda pair: pair[1]):
            with open(path, "rb") as f:
                z.writestr(entry(folder + "/" + name, epoch, False), f.read(), compresslevel=9)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main(sys.argv)
