#!/usr/bin/env bash
# Sets up a Debian machine for the course, builds it, and starts it or runs every test.
#   ./course.sh start [OPTION...]  build and start the course (OPTIONs: vek-course's, pchost's)
#   ./course.sh test [--sanitize]  build and run every test (with ASan and UBSan when asked)
#   ./course.sh test --sanitize=thread  the host's, the machine's and the end-to-end tests with TSan
#   ./course.sh web [--bind=ADDR] [--port=N]  build the course as a web page (build-web/site/) and
#                                  serve it (127.0.0.1:8080 unless told)
#   ./course.sh package [--check]  build the Debian package into build/; with --check, install it
#                                  in a clean Debian root as a user would, run it, remove it
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  echo "usage: $0 start [OPTION...] | test [--sanitize | --sanitize=thread] |" \
    "web [--bind=ADDR] [--port=N] | package [--check]" >&2
  exit 2
}

# The command line is checked before anything is installed or built.
action=${1:-start}
shift || true
case "$action" in
  start) ;;
  test) [[ $# = 0 || ($# = 1 && ($1 = --sanitize || $1 = --sanitize=thread)) ]] || usage ;;
  web) for a in "$@"; do [[ $a == --bind=* || $a == --port=* ]] || usage; done ;;
  package) [[ $# = 0 || ($# = 1 && $1 = --check) ]] || usage ;;
  *) usage ;;
esac

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev
  libsdl2-dev libncurses-dev console-setup-linux clang clang-format libclang-rt-14-dev xvfb xauth
  xdotool libxtst-dev tmux procps man-db desktop-file-utils appstream dpkg-dev lintian mmdebstrap
  libchafa-dev xterm libespeak-ng-dev espeak-ng-data emscripten nodejs node-pako chromium python3
  nlohmann-json3-dev neovim libpcre2-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  line="apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $line
  else
    echo "Some packages are missing. As root, run:" >&2
    echo "  apt-get update && $line" >&2
    exit 1
  fi
fi

build=build
flags=()
# The tests build with warnings as errors.
if [ "$action" = test ]; then
  flags+=(-DCOURSE_WERROR=ON)
fi
tests=()
if [ "$action" = test ] && [ "${1:-}" = --sanitize ]; then
  build=build-sanitize
  flags+=(-DCOURSE_SANITIZE=ON)
elif [ "$action" = test ] && [ "${1:-}" = --sanitize=thread ]; then
  build=build-tsan
  flags+=(-DCOURSE_SANITIZE_THREAD=ON)
  tests=(-L threads)
else
  # The course in WebAssembly, made with the tests from this build's tools.
  flags+=(-DCOURSE_WEB_BUILD_DIR="$PWD/build-web")
fi

if [ "$action" = start ]; then
  # A quiet build: one line here, the whole log in build/build.log (shown in part on failure).
  mkdir -p "$build"
  log=$build/build.log
  echo "Building the course into $build/ (log: $log) ..."
  if ! { cmake -S . -B "$build" "${flags[@]}" && cmake --build "$build" -j"$(nproc)"; } >"$log" 2>&1
  then
    tail -n 30 "$log" >&2
    echo "The build failed; the whole log is $log" >&2
    exit 1
  fi
else
  cmake -S . -B "$build" "${flags[@]}" >/dev/null
  cmake --build "$build" -j"$(nproc)"
fi

case "$action" in
  start)
    # The course's launcher on one machine: chrtab, intro, then tutor, started by the build's
    # vek-course with the options given (pchost's settings say where drive B is, which window
    # or terminal to use, and more: vek-course --help, pchost --help).
    exec "$build/bin/vek-course" "$@"
    ;;
  test)
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "${tests[@]}"
    ;;
  web)
    # The page: static files that any web server, a file share or file:// can hold. This server
    # serves a class: threaded, kept-alive, the precompressed files (scripts/serve_site.py --help).
    exec python3 scripts/serve_site.py "$@" build-web/site
    ;;
  package)
    # CPack installs the build into a staging folder and makes build/vek-course_VERSION_ARCH.deb.
    cpack --config "$build/CPackConfig.cmake" -B "$build"
    if [ "${1:-}" = --check ]; then
      exec packaging/check_package.sh "$build"/vek-course_*_"$(dpkg --print-architecture)".deb
    fi
    ;;
esac
