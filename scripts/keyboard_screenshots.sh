#!/usr/bin/env bash
# Photographs building with the keyboard alone in the real program.
#
#   bash scripts/keyboard_screenshots.sh OUTDIR
#
# Under a virtual display (xvfb-run), on a fresh settings and data folder (a
# temporary HOME), starts tessary with the quantitative example and, with
# keys only, writes:
#   keyboard-focus.png    the focus frame on an object after Tab
#   keyboard-palette.png  an icon of the relation palette chosen by arrows
#   keyboard-attach.png   the relation placed by Enter, its attach line on the
#                         framed candidate after Tab
#   keyboard-edit-menu.png  the Edit menu with the keys
#   keyboard-large-text.png  the palettes' icons with large text
# Needs a release build (bash scripts/tessary.sh start builds one) and xdotool.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: scripts/keyboard_screenshots.sh OUTDIR" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
source "$root/scripts/lib/screen_session.sh"
screen_session "$0" "$out" 1600x1000 15120 tessary grapher

open_example cars 1600 1000
# The pointer stays out of the way: nothing here is done with it.
xdotool mousemove 1599 999

keys "$model" F6 shift+F6 Tab Tab
shoot keyboard-focus.png
keys "$model" shift+F6 Down
shoot keyboard-palette.png
keys "$model" Return Tab
shoot keyboard-attach.png
keys "$model" Escape
# The Edit menu names the keys.
click 78 8
shoot keyboard-edit-menu.png
xdotool key Escape

# Large text, from the settings as the Sheet menu keeps it: the program
# again on a fresh user, whose palettes' icons have grown.
end_programs
fresh_home
printf '[DISPLAY]\r\nLargeText=1\r\n' >> "$settings"
open_example cars 1600 1000
xdotool mousemove 1599 999
shoot keyboard-large-text.png
