#!/usr/bin/env bash
# Installs the Debian package on a clean Debian 12 root made with debootstrap,
# with only what its declared dependencies bring, and runs it for three seconds
# under Xvfb there. Needs root and Debian's package mirror.
#   packaging/test-clean-install.sh build-package/kwshooter_1.0.0_amd64.deb
set -euo pipefail
deb=$(realpath "$1")
root=${CLEAN_ROOT:-/tmp/kwshooter-clean-root}
[ -x "$root/bin/bash" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
cp "$deb" "$root/tmp/kwshooter.deb"
cat >"$root/tmp/try.sh" <<'TRY'
set -e
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq /tmp/kwshooter.deb xvfb xauth >/dev/null
Xvfb :5 -screen 0 1920x1080x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
sleep 1
DISPLAY=:5 kwshooter &
pid=$!
sleep 3
kill -TERM "$pid"
wait "$pid" && echo "kwshooter ran and exited with 0"
TRY
mount --bind /proc "$root/proc"
mount --bind /dev "$root/dev"
trap 'umount "$root/proc" "$root/dev"' EXIT
chroot "$root" bash /tmp/try.sh
