#!/usr/bin/env bash
# One entry point for setting up, building, starting and testing Tessary.
#   bash scripts/tessary.sh start        install what is missing, build, start tessary
#   bash scripts/tessary.sh test         install what is missing, build, run all tests, check the package
#   bash scripts/tessary.sh checks       the layer table and the code layout
#   bash scripts/tessary.sh sanitizers   the same tests built with ASan and UBSan
#   bash scripts/tessary.sh tsan         the tests of the threaded parts built with ThreadSanitizer
# Safe to re-run: nothing is installed twice and builds are incremental.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

packages=(
  g++ cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-multimedia-dev qt6-image-formats-plugins libqt6svg6 qt6-svg-dev libgl-dev
  libgsf-1-dev swi-prolog-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev clang libclang-rt-dev
  xvfb xauth xdotool fonts-dejavu-core fonts-noto-color-emoji clang-format clang-tidy poppler-utils locales
  dpkg-dev desktop-file-utils appstream libxml2-utils shared-mime-info
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# ccache: paths relative to the checkout, so that every clone shares one cache.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}

case "${1:-}" in
  start)
    install_missing
    build release
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display found: start Tessary under a virtual one with: xvfb-run -a bash scripts/tessary.sh start" >&2
      exit 1
    fi
    exec "$root/build/release/bin/tessary"
    ;;
  test)
    install_missing
    build release
    ctest --preset release
    # The Debian package built from this build, its files and dependencies checked.
    bash scripts/check-package
    ;;
  checks)
    install_missing
    bash scripts/check-layers
    bash scripts/check-format
    ;;
  sanitizers)
    install_missing
    build sanitizers
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1} \
    LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/.ci/lsan.supp:print_suppressions=0} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
      ctest --preset sanitizers
    ;;
  tsan)
    # Only the tests of code that runs threads of its own: the log ring and
    # language files, the companion links and their workers, grapher's
    # dispatcher (and grapher itself, started by its link tests), the
    # editor's report sender, the XML twin a save writes beside the model. The editor's thumbnails run in a QThreadPool,
    # whose hand-over the checker cannot see in a Qt built without it. Tests
    # that start a program through QProcess in this process are left out:
    # the checker loses track of the main thread after such a start.
    threaded=(platform_tests companion_tests editor_core_tests grapher_dispatcher_tests grapher_link_tests model_twin_tests)
    declare -A filter=(
      [companion_tests]='-CompanionEnvironmentTest.*:*StartsTheEditor*:RealGrapher.*:GraphLinkEndToEnd.*'
      [model_twin_tests]='TwinOfASave.*:TwinFile.ABackgroundTwin*'
    )
    install_missing
    cmake --preset tsan >/dev/null
    cmake --build --preset tsan --target "${threaded[@]}"
    failed=()
    for t in "${threaded[@]}"; do
      echo "== $t"
      QT_QPA_PLATFORM=offscreen \
      TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/.ci/tsan.supp:second_deadlock_stack=1:die_after_fork=0:print_suppressions=0} \
        timeout 900 "$root/build/tsan/tests/$t" --gtest_brief=1 --gtest_filter="${filter[$t]:-*}" || failed+=("$t")
    done
    if [ ${#failed[@]} -gt 0 ]; then
      echo "ThreadSanitizer run failed: ${failed[*]}" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: bash scripts/tessary.sh start|test|checks|sanitizers|tsan" >&2
    exit 2
    ;;
esac
