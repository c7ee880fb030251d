#!/usr/bin/env bash
# An installed Tessary finds its files from the links in PREFIX/bin:
#   run_installed.sh PREFIX SOURCE_DIR
# PREFIX is /usr of an unpacked package or a `cmake --install --prefix`.
# Runs as a fresh user (a temporary HOME) without a display.
set -euo pipefail
prefix=$(cd "$1" && pwd)
src=$2
tree="$prefix/lib/tessary"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
status=0
fail() { echo "run_installed: $*" >&2; status=1; }

for program in tessary tessary-cli formwright grapher; do
  [ -L "$prefix/bin/$program" ] || fail "bin/$program is not a link"
  out=$("$prefix/bin/$program" --version 2>&1) || fail "$program --version: $out"
  [[ "$out" == "$program "[0-9]* ]] || fail "$program --version printed: $out"
done

# The plug-in in objects/, and the libraries shipped beside the program copied
# into the fresh user's data folder as at a first start.
cli="$prefix/bin/tessary-cli"
out=$("$cli" info "$tree/examples/quantitative/cars.mdl" 2>&1) \
  || fail "info on the installed example: $out"
grep -qi "relation" <<<"$out" || fail "info printed no relation: $out"
# The reasoning program in pl/ and SWI-Prolog.
out=$("$cli" check "$tree/examples/logic/class/right.mdl" --reference "$src/examples/logic/MA.txt" \
  2>&1) || fail "check on the installed example: $out"
# The language files in lang/: a first start of tessary would read them.
[ -f "$tree/lang/english.txt" ] || fail "no lang/english.txt"
exit $status
