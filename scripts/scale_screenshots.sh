#!/usr/bin/env bash
# Photographs the model window with the example model at display scale 1 and
# 2 (QT_SCALE_FACTOR), the same window size on screen, and with "Large text"
# and the Sheet menu open, for the manual's chapter on projectors:
#
#   bash scripts/scale_screenshots.sh OUTDIR
#       writes scale-1.png, scale-2.png, large-text.png
#
# Needs a release build, xvfb-run and xdotool.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: scripts/scale_screenshots.sh OUTDIR" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
bin="$root/build/release/bin"
grab="$bin/grab_screen"
for needed in "$bin/tessary" "$grab"; do
  [ -x "$needed" ] || { echo "scale_screenshots: $needed is missing; build first" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "scale_screenshots: xdotool is missing" >&2; exit 1; }

if [ -z "${TESSARY_SCREENSHOTS_INNER:-}" ]; then
  export TESSARY_SCREENSHOTS_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$out"
fi

pid=
home=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$home" ] && rm -rf "$home"
}
trap cleanup EXIT
export TESSARY_PORT_SERVER=15110 TESSARY_PORT_EDITOR=15210 TESSARY_PORT_GRAPHER=15310

window_of() {
  for _ in $(seq 1 100); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "scale_screenshots: no window named $1" >&2
  return 1
}
press() {
  xdotool windowraise "$1" windowfocus --sync "$1" >/dev/null 2>&1 || true
  xdotool key "$2"
  sleep 0.4
}

for shot in scale-1 scale-2 large-text; do
  scale=1
  [ "$shot" = scale-2 ] && scale=2
  # A fresh user each time, in English, so that the first start asks nothing.
  home=$(mktemp -d)
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  export XDG_RUNTIME_DIR="$home/run"
  mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Tessary/tessary"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '[LANGUAGE]\r\nDefault=english.txt\r\n' > "$XDG_CONFIG_HOME/Tessary/tessary/tessary.ini"
  [ "$shot" = large-text ] && printf '[DISPLAY]\r\nLargeText=1\r\n' >> "$XDG_CONFIG_HOME/Tessary/tessary/tessary.ini"
  QT_SCALE_FACTOR=$scale "$bin/tessary" --user pupil "$root/examples/quantitative/cars.mdl" &
  pid=$!
  login=$(window_of "student or a teacher")
  press "$login" Return
  press "$login" Return
  model=$(window_of "cars")
  xdotool windowsize "$model" 1280 800 windowmove "$model" 0 0
  sleep 1
  if [ "$shot" = large-text ]; then
    # The Sheet menu, the second of the menu bar, holds the display commands.
    xdotool mousemove 113 11 click 1
    sleep 1
  fi
  "$grab" "$out/$shot.png"
  echo "wrote $out/$shot.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
  rm -rf "$home"
  home=
done
