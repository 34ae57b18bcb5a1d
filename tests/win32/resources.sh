#!/bin/sh
# resources.sh PE_PROBE VERSION ICO GAME KWSIM: what Windows reads from the
# programs' files. Both carry a version resource of the project's VERSION with
# their names and no company; the game carries its icon (ICO) and a manifest
# that the loader accepts: run as the user, per-monitor DPI awareness, the
# supported Windows versions, and Common Controls 6 for the message boxes.
set -eu
probe=$1 version=$2 ico=$3 game=$4 kwsim=$5
status=0
no() { echo "FAIL: $*"; status=1; }

# expect_version FILE NAME DESCRIPTION
expect_version() {
  out=$(wine "$probe" version "$1") || { no "$2: no version resource"; return 0; }
  out=$(printf '%s\n' "$out" | tr -d '\r')
  for line in "fixed $version.0 $version.0" "ProductName=KW Shooter" "FileDescription=$3" \
              "FileVersion=$version" "ProductVersion=$version" "OriginalFilename=$2"; do
    printf '%s\n' "$out" | grep -qxF "$line" || no "$2: no \"$line\" in its version resource: $out"
  done
  printf '%s\n' "$out" | grep -q '^CompanyName=' && no "$2 names a company: $out"
  return 0
}
expect_version "$game" kwshooter.exe "KW Shooter"
expect_version "$kwsim" kwsim.exe "KW Shooter replay tool"

out=$(wine "$probe" manifest "$game") || no "kwshooter.exe: no manifest the loader accepts"
out=$(printf '%s\n' "$out" | tr -d '\r')
# Windows 10 and 11, 8.1, 8, 7.
for line in "runLevel=asInvoker" "dpiAware=true/pm" "dpiAwareness=PerMonitorV2, PerMonitor" \
            "supportedOS={8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" "supportedOS={1f676c76-80e1-4239-95bb-83d0f6d0da78}" \
            "supportedOS={4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}" \
            "supportedOS={35138b9a-5d96-4fbd-8e2d-a2440225f93a}"; do
  printf '%s\n' "$out" | grep -qxF "$line" || no "kwshooter.exe: no \"$line\" in its manifest: $out"
done
# The loader resolves the dependency to the machine's own architecture and the
# newest 6.0 build that the system has.
printf '%s\n' "$out" | grep -q '^dependency=Microsoft\.Windows\.Common-Controls,.*publicKeyToken="6595b64144ccf1df".*version="6\.0\.[0-9.]*"' ||
  no "kwshooter.exe: no Common Controls 6 among its manifest's dependencies: $out"

wine "$probe" icon "$game" "$ico" || no "kwshooter.exe does not carry the game's icon"
[ "$status" = 0 ] && echo "kwshooter.exe and kwsim.exe: version $version, manifest and icon as expected"
exit "$status"
