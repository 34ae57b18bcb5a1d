#!/bin/sh
# system-dlls.sh EXE: the DLLs that EXE imports are all part of Windows.
set -eu
dlls=$(x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
[ -n "$dlls" ] || { echo "FAIL: no import table in $1"; exit 1; }
status=0
for dll in $dlls; do
  case "$dll" in
    kernel32.dll|user32.dll|gdi32.dll|opengl32.dll|glu32.dll|winmm.dll|msvcrt.dll|advapi32.dll|shell32.dll) ;;
    api-ms-win-*) ;;
    *) echo "FAIL: $1 imports $dll, which is not a system DLL"; status=1 ;;
  esac
done
[ "$status" = 0 ] && echo "imports: $(echo $dlls)"
exit "$status"
