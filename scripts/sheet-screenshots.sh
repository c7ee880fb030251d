#!/usr/bin/env bash
# Photographs the sheet's commands of the real program for the README.
#
#   bash scripts/sheet-screenshots.sh OUTDIR
#
# Under a virtual display (xvfb-run), on a fresh settings and data folder (a
# temporary HOME), starts tessary with the function example and writes:
#   formula-keypad.png     the keypad of the user-defined function
#   condition-dialog.png   the condition of the semi-quantitative relation
#   graph-choice.png       two sliders chosen for a graph
#   graph-choice-run.png   grapher showing the two series of a run
#   printed-page.png       the sheet exported as PDF, first page as PNG
# Needs a release build (bash scripts/tessary.sh start builds one), xdotool
# and pdftoppm.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: scripts/sheet-screenshots.sh OUTDIR" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
source "$root/scripts/lib/screen_session.sh"
screen_session "$0" "$out" 1600x1000 15110 tessary grapher

open_example function 1600 1000

# The function's icon opens the keypad; the formula is typed.
xdotool mousemove --sync 632 166 click --repeat 2 1
keypad=$(window_of "Formula")
sleep 0.5
xdotool type --delay 60 "Temperature=0.5*Speed+10"
shoot formula-keypad.png
keys "$keypad" Return

# The semi-quantitative relation's menu: its condition.
click 612 380 3
xdotool key Down Return
condition=$(window_of "Conditional relationship")
keys "$condition" Tab
xdotool type --delay 60 "20"
shoot condition-dialog.png
keys "$condition" Return

# A graph of two clicked sliders, then a run.
keys "$model" ctrl+g
choice=$(window_of "Choose attributes")
click 876 251
click 875 520
shoot graph-choice.png
keys "$choice" Return
grapher=$(window_of grapher --class || true)
keys "$model" F5
sleep 4
keys "$model" F5
[ -n "$grapher" ] && xdotool windowraise "$grapher" >/dev/null 2>&1 || true
shoot graph-choice-run.png
keys "$model" shift+F5
if [ -n "$grapher" ]; then
  pid=$(xdotool getwindowpid "$grapher" 2>/dev/null || true)
  [ -n "$pid" ] && pids+=("$pid")
fi

# The sheet as a page: exported as PDF, its first page as a picture.
keys "$model" ctrl+shift+e
files=$(window_of "Export picture")
sleep 0.5
xdotool type --delay 30 "$home/page.pdf"
keys "$files" Return
for _ in $(seq 1 50); do [ -s "$home/page.pdf" ] && break; sleep 0.1; done
pdftoppm -png -r 50 -singlefile "$home/page.pdf" "$out/printed-page"
echo "wrote $out/printed-page.png"
