#!/usr/bin/env bash
# Sets up a Debian machine for the course, builds it, and starts it or runs every test.
#   ./course.sh start              build and start the course
#   ./course.sh test [--sanitize]  build and run every test (with ASan and UBSan when asked)
#   ./course.sh web [--bind=ADDR] [--port=N]  build the course as a web page (build-web/site/) and
#                                  serve it (127.0.0.1:8080 unless told)
#   ./course.sh package            build the Debian package into build/
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev
  libsdl2-dev libncurses-dev console-setup-linux clang clang-format libclang-rt-14-dev xvfb xauth
  xdotool libxtst-dev tmux procps man-db desktop-file-utils appstream dpkg-dev lintian
  libchafa-dev xterm libespeak-ng-dev espeak-ng-data emscripten nodejs node-pako chromium python3
  nlohmann-json3-dev neovim)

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

action=${1:-start}
shift || true
build=build
flags=()
# The tests build with warnings as errors.
if [ "$action" = test ]; then
  flags+=(-DCOURSE_WERROR=ON)
fi
if [ "${1:-}" = --sanitize ]; then
  build=build-sanitize
  flags+=(-DCOURSE_SANITIZE=ON)
else
  # The course in WebAssembly, made with the tests from this build's tools.
  flags+=(-DCOURSE_WEB_BUILD_DIR="$PWD/build-web")
fi

cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"

case "$action" in
  start)
    # The course's launcher on one machine: chrtab, intro, then tutor (pchost's settings say
    # where drive B is, which window or terminal to use, and more: pchost --help).
    cd "$build/course"
    exec ../bin/pchost -- COURSE.BAT
    ;;
  test)
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
    ;;
  web)
    # The page: static files that any web server, a file share or file:// can hold. This server
    # serves a class: threaded, kept-alive, the precompressed files (scripts/serve_site.py --help).
    exec python3 scripts/serve_site.py "$@" build-web/site
    ;;
  package)
    # CPack installs the build into a staging folder and makes build/vek-course_VERSION_ARCH.deb.
    cpack --config "$build/CPackConfig.cmake" -B "$build"
    ;;
  *)
    echo "usage: $0 start | test [--sanitize] | web [--bind=ADDR] [--port=N] | package" >&2
    exit 2
    ;;
esac
