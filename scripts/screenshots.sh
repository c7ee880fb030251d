#!/usr/bin/env bash
# Photographs the real programs for the README.
#
#   bash scripts/screenshots.sh OUTDIR
#
# Under a virtual display (xvfb-run), on a fresh settings and data folder (a
# temporary HOME), starts tessary with the quantitative example and writes:
#   model-window.png     the model window with the model
#   corner-menu.png      the corner menu of the car under the pointer
#   selection-band.png   a selection band being pulled over the barrel
#   selection-menu.png   the menu the band opens on what it selected
#   attach-in-progress.png  a relation dropped from the palette, its line
#                        following the pointer to a slider, with the role
#   slider-drag.png      the first car's speed being dragged by its thumb
#   choice-list.png      the attribute choice of the car's empty slider
#   after-three-steps.png  the same after three run steps
#   equation-view.png    the verbal representation
#   logic-view.png       the decisions table of the logic example
#   grapher-run.png      the graph program receiving a run
# Needs a release build (bash scripts/tessary.sh start builds one) and xdotool.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: scripts/screenshots.sh OUTDIR" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
source "$root/scripts/lib/screen_session.sh"
screen_session "$0" "$out" 1600x1000 15100 tessary grapher

open_example cars 1600 1000
shoot model-window.png

# Building with the mouse (places are those of the window at 1600 x 1000).
pointer() { xdotool mousemove --sync "$1" "$2"; sleep 0.2; }
pointer 953 204
pointer 912 132
shoot corner-menu.png
keys "$model" Escape
pointer 1000 800
pointer 722 338
xdotool mousedown 1
for step in 1 2 3 4 5 6; do pointer $((722 - step * 31)) $((338 + step * 38)); done
shoot selection-band.png
xdotool mouseup 1
shoot selection-menu.png
pointer 1000 800
# The first click closes the menu, the second clears the selection.
xdotool click 1
sleep 0.3
xdotool click 1
pointer 1364 91
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do pointer $((1364 - step * 40)) $((91 + step * 61)); done
xdotool mouseup 1
sleep 0.5
for step in 1 2 3 4; do pointer $((1044 - step * 45)) $((579 - step * 83)); done
shoot attach-in-progress.png
keys "$model" Escape

# Sliders by hand: the first car's speed dragged by its thumb (then undone),
# and the attribute choice under its empty slider's side button.
pointer 357 251
xdotool mousedown 1
for step in 1 2 3 4 5; do pointer $((357 + step * 8)) 251; done
shoot slider-drag.png
xdotool mouseup 1
keys "$model" ctrl+z
pointer 428 271
xdotool click 1
sleep 0.5
shoot choice-list.png
keys "$model" Escape

keys "$model" F10 F10 F10
shoot after-three-steps.png

keys "$model" ctrl+e
shoot equation-view.png
keys "$model" ctrl+e

# The graph's series: the Speed and Temperature sliders, then OK.
keys "$model" ctrl+g
choice=$(window_of "Choose attributes")
for point in "860 253" "1160 253"; do
  # shellcheck disable=SC2086  # two numbers
  xdotool mousemove --sync $point click 1
  sleep 0.4
done
keys "$choice" Return
grapher=$(window_of grapher --class || true)
keys "$model" F5
sleep 4
keys "$model" F5
[ -n "$grapher" ] && xdotool windowraise "$grapher" >/dev/null 2>&1 || true
shoot grapher-run.png
keys "$model" shift+F5
if [ -n "$grapher" ]; then
  pid=$(xdotool getwindowpid "$grapher" 2>/dev/null || true)
  [ -n "$pid" ] && pids+=("$pid")
fi

# The logic example: logical modelling first, then the file through the
# running instance, then the decisions table.
keys "$model" alt+2
"$bin/tessary" "$root/examples/logic/teacher.mdl"
window_of "teacher" >/dev/null
keys "$model" ctrl+l
shoot logic-view.png
