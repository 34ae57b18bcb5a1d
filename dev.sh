#!/usr/bin/env bash
# One entry point for players and developers:
#   ./dev.sh play      install what is missing, build, run the game
#   ./dev.sh test      install what is missing, build, run the whole test suite
#   ./dev.sh tools     kwplay, kwsim, kwsubmit and the other tools, in build-tools/tools/
#   ./dev.sh bench     build and print every speed, start-up and memory figure
#   ./dev.sh compare   kwsim from every compiler and level, ARM64, Windows and WebAssembly: same bytes?
#   ./dev.sh fuzz [S]  run each fuzz target for S seconds (default 60)
#   ./dev.sh soak      an hour at 60 frames/s and 10 minutes at 2,000, seeded random keys
#   ./dev.sh windows   kwshooter.exe and kwsim.exe for Windows, the portable zip and the installer
#   ./dev.sh web       the game and kwsim for the browser, in build-web/; the site to publish in build-web/site/
#   ./dev.sh web serve that site, served on 127.0.0.1 (prints the address)
#   ./dev.sh runs [ARGS]  the run archive (kwruns) on SQLite in build-runs/archive/, on 127.0.0.1:8080
#   ./dev.sh package   the Debian package of the game (build-package/kwshooter_1.0.0_amd64.deb)
#   ./dev.sh install-package   that package, installed with apt (sudo when not root)
set -euo pipefail
cd "$(dirname "$0")"

# Debian/Ubuntu packages that build and run the game.
player_packages=(
  cmake ninja-build g++ pkg-config libsdl2-dev libgl-dev libglu1-mesa-dev freeglut3-dev libgl1-mesa-dri
)
# And what the tests, tools and benchmarks need besides.
packages=(
  "${player_packages[@]}"
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick
  xserver-xorg-core xserver-xorg-video-dummy openbox wmctrl
  g++-aarch64-linux-gnu qemu-user bc
  dpkg-dev lintian desktop-file-utils appstream man-db
)

# And what the Windows build and its tests under wine need.
windows_packages=(
  cmake ninja-build dpkg-dev g++-mingw-w64-x86-64-posix wine wine64 nsis googletest python3 git
)
packages+=("${windows_packages[@]}")
# And what the browser build and its tests need: headless Chromium, and Firefox (driven
# through its own Marionette) and WebKitGTK's MiniBrowser (through WebKitWebDriver) on the
# tests' Xvfb, with xclip to read the display's clipboard.
web_packages=(
  cmake ninja-build dpkg-dev emscripten nodejs terser chromium python3 brotli firefox-esr webkit2gtk-driver xclip
)
packages+=("${web_packages[@]}")
# And what the run archive (runs/) and its tests need: Boost.Beast (the
# server's HTTP) and cpp-httplib (kwsubmit's and the load client's), the JSON
# library, ICU (names as people see them), SQLite, PostgreSQL's client library
# and server (the tests start their own), OpenSSL for the keys' hashes; strace
# shows the tests that kwsubmit syncs a key before it renames it into place.
runs_packages=(
  cmake ninja-build g++ pkg-config libboost-dev libcpp-httplib-dev nlohmann-json3-dev libicu-dev libsqlite3-dev
  sqlite3 libpq-dev postgresql libssl-dev python3 strace
)
packages+=("${runs_packages[@]}")

# install_missing [PACKAGE ...]: apt-get installs those of the packages (all of
# the project's by default) that are not installed yet.
install_missing() {
  local missing=() p
  [ $# -gt 0 ] || set -- "${packages[@]}"
  for p in "$@"; do
    dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  apt_get update -qq
  DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt_get ARG ...: apt-get (through the caller's sudo array), waiting up to
# lock_wait seconds in all for the package manager's locks, which another
# program holds for minutes at times (unattended upgrades on a fresh machine's
# first boot). apt-get waits for dpkg's lock itself (DPkg::Lock::Timeout) but
# not for the package lists' lock that `apt-get update` takes: a run refused
# over a lock changes nothing, so it is tried again every 5 s. It says once
# what it waits for.
lock_wait=${KW_APT_LOCK_WAIT:-900}
apt_get() {
  local deadline=$((SECONDS + lock_wait)) timeout=0 status err held
  err=$(mktemp)
  while :; do
    status=0
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$timeout" "$@" 2>"$err" || status=$?
    held=$(sed -n 's/^E: \(Could not get lock .*\)/\1/p' "$err" | head -n 1)
    [ "$status" != 0 ] && [ -n "$held" ] && [ "$SECONDS" -lt "$deadline" ] || break
    if [ "$timeout" = 0 ]; then
      echo "Waiting up to $lock_wait s for the package manager's lock, which another program holds: $held"
    fi
    sleep 5
    timeout=$((deadline > SECONDS ? deadline - SECONDS : 1))
  done
  cat "$err" >&2
  rm -f "$err"
  [ "$status" = 0 ] || { [ -z "$held" ] || echo "dev.sh: the package manager's lock was still held after $lock_wait s" >&2; }
  return "$status"
}

jobs=$(nproc 2>/dev/null || echo 2)

# Each command that builds has a folder of its own, configured by it alone, so
# that none undoes another's: build/ (the tests, benchmarks and tools: test,
# bench, soak), build-tools/ (tools), build-runs/ (runs), build-play/ (play),
# build-package/, build-asan/, build-fuzz/, build-windows/, build-web/.

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKW_BUILD_TESTS=ON -DKW_BUILD_BENCH=ON \
    -DKW_WEB_BUILD="$PWD/build-web" >/dev/null
  cmake --build build -j "$jobs"
}

# The tools alone (kwplay, kwsim, ..., kwsubmit), in build-tools/.
build_tools() {
  cmake -S . -B build-tools -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKW_BUILD_TESTS=OFF -DKW_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tools -j "$jobs" --target kwplay kwsim kwsolve kwrandom jsonl_diff soak_check kwsubmit
}

# Every test again, built by Clang with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitized_tests() {
  echo "== The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer"
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE=ON \
    -DKW_BUILD_BENCH=OFF >/dev/null
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" | tee build-asan/ctest-summary.log
}

# Each fuzz target for $1 seconds from a copy of its committed seed corpus, both at once.
fuzz() {
  echo "== Fuzzing, $1 s a target"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKW_FUZZ=ON \
    -DKW_WORLD_ONLY=ON >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_frame_step fuzz_replay_script
  local pids=() t
  for t in frame_step replay_script; do
    rm -rf "build-fuzz/corpus-$t" && cp -r "tests/fuzz/corpus/$t" "build-fuzz/corpus-$t"
    "build-fuzz/tests/fuzz/fuzz_$t" -max_total_time="$1" -timeout=10 -print_final_stats=1 \
      "build-fuzz/corpus-$t" >"build-fuzz/fuzz_$t.log" 2>&1 &
    pids+=($!)
  done
  local status=0
  for t in 0 1; do wait "${pids[$t]}" || status=1; done
  for t in frame_step replay_script; do
    echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' "build-fuzz/fuzz_$t.log" | awk '{print $2}') runs"
  done
  [ "$status" = 0 ] || { tail -n 40 build-fuzz/fuzz_*.log; return 1; }
}

# Long seeded random replays through kwsim --final, both at once.
soak() {
  echo "== Soak: an hour at 60 frames/s and 10 minutes at 2,000 frames/s"
  local pids=() name
  build/tools/kwrandom 60 216000 60 >build/soak_60fps.replay
  build/tools/kwrandom 2000 1200000 2000 >build/soak_2000fps.replay
  for name in soak_60fps soak_2000fps; do
    ( start=$(date +%s)
      build/tools/kwsim --final "build/$name.replay" | build/tools/soak_check >"build/$name.log"
      echo "$name: $(cat "build/$name.log") ($(( $(date +%s) - start )) s)" ) &
    pids+=($!)
  done
  local status=0
  for name in 0 1; do wait "${pids[$name]}" || status=1; done
  [ "$status" = 0 ] || { cat build/soak_*.log; return 1; }
}

# The game alone, for players: no tests, tools or benchmarks.
build_game() {
  cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF -DKW_BUILD_BENCH=OFF \
    -DKW_BUILD_TOOLS=OFF >/dev/null
  cmake --build build-play -j "$jobs" --target kwshooter
}

# The Windows build: freeglut from Debian's source for mingw (kept between
# builds), the game, kwsim and the tests, the zip and the installer, all in
# build-windows/. The tests' end-to-end cases use the Linux build's png_probe.
# The packages' files carry the commit's time (or SOURCE_DATE_EPOCH's).
windows() {
  cmake/third_party/freeglut-mingw.sh build-windows/third_party
  cmake -S . -B build-windows/game -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKW_BUILD_TESTS=ON -DKW_BUILD_BENCH=ON \
    -DFreeGLUT_DIR="$PWD/build-windows/third_party/freeglut/lib/cmake/FreeGLUT" \
    -DKW_THIRD_PARTY_SOURCES="$PWD/build-windows/third_party/sources" \
    -DKW_LINUX_BUILD="$PWD/build" >/dev/null
  cmake --build build-windows/game -j "$jobs"
  local made
  made=$(packaging/windows/make-packages.sh build-windows/game build-windows/game)
  cp build-windows/game/shipped/kwshooter.exe build-windows/game/shipped/kwsim.exe $made build-windows/
  echo "build-windows/: kwshooter.exe kwsim.exe $(for f in $made; do printf '%s ' "$(basename "$f")"; done)"
}

# The browser build in build-web/, and the site to publish alone in
# build-web/site/: index.html, index.js and index.wasm (the game), kwsim.js and
# kwsim.wasm with replay.html (the replay tool in the browser's engine), and
# icon.png and favicon.png (the game's icon); the scripts and modules under names that carry a
# hash of their bytes (index.<hash>.js), which the pages name. No third-party
# library is built: the page uses emscripten's own calls; only freeglut's stroke
# data comes from Debian's source (fetched once, kept between builds).
web() {
  # emcc's JavaScript optimizer needs Debian's acorn, which another node than
  # Debian's does not find on its own.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  local freeglut
  freeglut=$(cmake/third_party/freeglut-source.sh build-web/third_party)
  emcmake cmake -S . -B build-web/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF \
    -DKW_BUILD_TOOLS=OFF -DKW_BUILD_BENCH=OFF \
    -DKW_FREEGLUT_SOURCE="$freeglut" >/dev/null
  cmake --build build-web/game -j "$jobs"
  emcmake cmake -S . -B build-web/kwsim -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_WORLD_ONLY=ON >/dev/null
  cmake --build build-web/kwsim -j "$jobs" --target kwsim
  local site=build-web/site
  rm -rf "$site"
  mkdir -p "$site"
  cp build-web/game/shell/index.html build-web/game/shell/index.js build-web/game/shell/index.wasm "$site/"
  cp build-web/kwsim/tools/kwsim.js build-web/kwsim/tools/kwsim.wasm tools/lib/replay.html "$site/"
  cp packaging/icons/kwshooter-256.png "$site/icon.png"
  # The tab's icon: the small one, which every visitor's browser fetches (the large one is
  # for a phone's home screen).
  cp packaging/icons/kwshooter-32.png "$site/favicon.png"
  # The game's page without its comments and indentation: every byte of it comes before
  # the game's first frame.
  python3 shell/web/minify-page.py "$site/index.html"
  # The notices of what index.wasm and kwsim.wasm link, checked against the
  # parts that the site must name.
  packaging/notices/make-notices.sh web build-web/third_party/sources "$site/NOTICES.txt"
  packaging/notices/check-notices.sh web "$site/NOTICES.txt" >/dev/null
  # The run archive's board page, its moderator's page, what the two share, and the script the
  # game page submits with.
  cp runs/site/board.html runs/site/board.js runs/site/archive.js runs/site/archive-config.js \
    runs/site/moderate.html runs/site/moderate.js runs/site/archive-page.js runs/site/archive-page.css "$site/"
  # The scripts' local names shortened and their code compacted, by terser's safe transforms
  # alone: no property or top-level name is renamed, as the pages and the module call each
  # other by those. The game's script, all of it before the first frame: 41.1 KB gzipped
  # before, 34.9 after. archive-config.js stays as it is, for the site's host to edit.
  local script
  for script in index.js kwsim.js archive.js archive-page.js board.js moderate.js; do
    terser "$site/$script" --compress --mangle --ecma 2020 -o "$site/$script"
  done
  # The scripts and modules under names that carry their bytes' hash: a new
  # build's parts get new names, so no cache pairs an old part with a new one.
  local hashed
  hashed=$(python3 shell/web/hash-names.py "$site")
  # Where earlier builds left the site's files.
  rm -f build-web/index.html build-web/index.js build-web/index.wasm build-web/kwsim.js build-web/kwsim.wasm \
    build-web/replay.html
  echo "$site/: index.html replay.html with" $hashed "(the game and kwsim), icon.png, favicon.png," \
    "NOTICES.txt (the third-party notices), board.html (the run archive's board)"
}

# The Debian package of the game alone, installed as Debian installs games and
# built with Debian's hardening flags. Its files carry the commit's time (or
# SOURCE_DATE_EPOCH's), so that one commit gives the same bytes at any time.
package() {
  export SOURCE_DATE_EPOCH
  SOURCE_DATE_EPOCH=$(package_time)
  CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now" \
  cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=None -DKW_BUILD_TESTS=OFF -DKW_BUILD_BENCH=OFF \
    -DKW_BUILD_TOOLS=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
  cmake --build build-package -j "$jobs"
  (cd build-package && cpack >/dev/null 2>&1)
  echo "build-package/kwshooter_1.0.0_amd64.deb"
}

# The time the package's files carry: SOURCE_DATE_EPOCH's, else the commit's.
package_time() {
  local epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}
  case "$epoch" in
    '' | *[!0-9]*) echo "dev.sh package: no SOURCE_DATE_EPOCH and no commit to take the time from" >&2; return 1 ;;
  esac
  echo "$epoch"
}

# lintian on the package: any error or warning fails. Every file in it carries
# package_time's time.
package_checks() {
  local deb
  deb=$(package | tail -n 1)
  python3 packaging/check-deb-times.py "$deb" "$(package_time)"
  local report status=0
  # lintian leaves a file in its TMPDIR: one of the package's build tree's.
  local scratch
  scratch=$(mktemp -d "$PWD/build-package/lintian.XXXXXX")
  report=$(TMPDIR=$scratch lintian --fail-on error,warning "$deb" 2>&1) || status=$?
  rm -rf "$scratch"
  report=$(grep -v 'running with root privileges' <<<"$report" || true)
  if [ "$status" != 0 ]; then
    echo "$report"
    return 1
  fi
  echo "lintian: ${report:-no errors, warnings or notes} ($deb)"
}

case "${1:-}" in
  play)
    install_missing "${player_packages[@]}"
    build_game
    exec build-play/shell/kwshooter
    ;;
  test)
    install_missing
    build
    echo "== The browser build"
    web
    echo "== The test suite (GCC, optimised; the browser build's tests in headless Chromium)"
    ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest-summary.log
    sanitized_tests
    echo "== The Windows build, its tests under wine and its packages"
    windows
    ctest --test-dir build-windows/game --output-on-failure -j "$jobs" | tee build-windows/ctest-summary.log
    echo "== kwsim from every compiler, optimisation level, ARM64, Windows and WebAssembly"
    tools/compare-builds.sh
    fuzz 60
    soak
    echo "== The Debian package, checked by lintian"
    package_checks
    total=$(cat build/ctest-summary.log build-windows/ctest-summary.log build-asan/ctest-summary.log |
      awk '/tests passed, 0 tests failed out of/ {n += $NF} END {print n}')
    echo "ctest: $total passed, 0 failed"
    ;;
  compare)
    install_missing
    tools/compare-builds.sh "${@:2}"
    ;;
  fuzz)
    install_missing
    fuzz "${2:-60}"
    ;;
  soak)
    install_missing
    build
    soak
    ;;
  windows)
    install_missing "${windows_packages[@]}"
    windows
    ;;
  web)
    install_missing "${web_packages[@]}"
    web
    if [ "${2:-}" = serve ]; then
      port=${3:-8000}
      echo "Serving build-web/site/ at http://127.0.0.1:$port/ (Ctrl+C stops)"
      exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
    fi
    ;;
  runs)
    # The archive on SQLite: the file build-runs/archive/kwruns.sqlite, made on first start.
    install_missing "${runs_packages[@]}" "${player_packages[@]}" libpng-dev
    cmake -S . -B build-runs -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKW_BUILD_TESTS=OFF -DKW_BUILD_BENCH=OFF >/dev/null
    cmake --build build-runs -j "$jobs" --target kwruns
    mkdir -p build-runs/archive
    exec build-runs/runs/kwruns --listen 127.0.0.1:8080 --db sqlite:build-runs/archive/kwruns.sqlite "${@:2}"
    ;;
  package)
    install_missing "${player_packages[@]}" dpkg-dev
    package
    ;;
  install-package)
    install_missing "${player_packages[@]}" dpkg-dev
    deb=$(package | tail -n 1)
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive apt_get install -y "./$deb"
    ;;
  tools)
    install_missing "${player_packages[@]}" "${runs_packages[@]}" libpng-dev
    build_tools
    ;;
  bench)
    install_missing
    build
    bench/run-benchmarks.sh build
    ;;
  *)
    # The usage is the comment at the top of this file.
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 2
    ;;
esac
