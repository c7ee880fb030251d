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
source "$root/scripts/lib/screen_session.sh"
screen_session "$0" "$out" 1280x800 15150 tessary

for shot in scale-1 scale-2 large-text; do
  scale=1
  [ "$shot" = scale-2 ] && scale=2
  fresh_home
  [ "$shot" = large-text ] && printf '[DISPLAY]\r\nLargeText=1\r\n' >> "$settings"
  QT_SCALE_FACTOR=$scale "$bin/tessary" --user pupil "$root/examples/quantitative/cars.mdl" &
  pids+=($!)
  login=$(window_of "student or a teacher")
  keys "$login" Return Return
  model=$(window_of "cars")
  xdotool windowsize "$model" 1280 800 windowmove "$model" 0 0
  sleep 1
  if [ "$shot" = large-text ]; then
    # The Sheet menu, the third of the menu bar, holds the display commands.
    click 162 11
  fi
  shoot "$shot.png"
  end_programs
done
