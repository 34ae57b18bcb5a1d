#!/usr/bin/env python3
"""check-deb-times.py DEB EPOCH: every member of the .deb (an ar archive) and every
file of its control and data archives carries the time EPOCH (./dev.sh package's:
SOURCE_DATE_EPOCH's or else the commit's), so that one commit builds the same
bytes at any time; a build's own clock in any of them makes two builds differ."""
import io
import sys
import tarfile


def ar_members(data):
    """(name, mtime, bytes) of each member of an ar archive."""
    if not data.startswith(b"!<arch>\n"):
        raise SystemExit(f"FAIL: {sys.argv[1]} is not an ar archive")
    at = 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        name = header[0:16].decode().strip().rstrip("/")
        size = int(header[48:58].decode())
        yield name, int(header[16:28].decode()), data[at + 60:at + 60 + size]
        at += 60 + size + (size & 1)


def main():
    deb, epoch = sys.argv[1], int(sys.argv[2])
    wrong = []
    count = 0
    with open(deb, "rb") as f:
        members = list(ar_members(f.read()))
    for name, mtime, body in members:
        count += 1
        if mtime != epoch:
            wrong.append(f"{name} ({mtime})")
        if ".tar" in name:
            with tarfile.open(fileobj=io.BytesIO(body)) as tar:
                for entry in tar.getmembers():
                    count += 1
                    if int(entry.mtime) != epoch:
                        wrong.append(f"{name}:{entry.name} ({int(entry.mtime)})")
    if not any(".tar" in name for name, _, _ in members):
        raise SystemExit(f"FAIL: {deb} holds no tar archive")
    if wrong:
        print(f"FAIL: {deb}: not dated {epoch}: " + ", ".join(wrong[:10]) + (" ..." if len(wrong) > 10 else ""))
        return 1
    print(f"{deb}: all {count} members and files dated {epoch}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
