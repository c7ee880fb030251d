#!/usr/bin/env bash
# Photographs the print preview and the worksheet of the real program.
#
#   bash scripts/worksheet-screenshots.sh OUTDIR
#
# Under a virtual display (xvfb-run), on a fresh settings and data folder (a
# temporary HOME), starts tessary with the function example, chooses two
# sliders for a graph, runs the model and writes:
#   print-preview.png     the print preview of the sheet
#   worksheet-1.png       the worksheet's first page (sheet and notepad)
#   worksheet-2.png       its page with the plot of the run
# Needs a release build (bash scripts/tessary.sh start builds one), xdotool
# and pdftoppm.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: scripts/worksheet-screenshots.sh OUTDIR" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
source "$root/scripts/lib/screen_session.sh"
screen_session "$0" "$out" 1600x1000 15410 tessary grapher

open_example function 1600 1000

# A graph of two clicked sliders, then a run that fills it.
keys "$model" ctrl+g
choice=$(window_of "Choose attributes")
click 876 251
click 875 520
keys "$choice" Return
grapher=$(window_of grapher --class || true)
if [ -n "$grapher" ]; then
  pid=$(xdotool getwindowpid "$grapher" 2>/dev/null || true)
  [ -n "$pid" ] && pids+=("$pid")
fi
keys "$model" F5
sleep 4
keys "$model" F5
keys "$model" shift+F5

# The print preview of the sheet.
keys "$model" ctrl+shift+p
preview=$(window_of "Print preview")
xdotool windowsize "$preview" 1100 800 windowmove "$preview" 200 100
shoot print-preview.png
keys "$preview" Escape

# The worksheet, its pages as pictures.
keys "$model" ctrl+alt+w
files=$(window_of "Export worksheet")
sleep 0.5
xdotool type --delay 30 "$home/worksheet.pdf"
keys "$files" Return
for _ in $(seq 1 50); do [ -s "$home/worksheet.pdf" ] && break; sleep 0.1; done
pdftoppm -png -r 60 "$home/worksheet.pdf" "$home/worksheet"
for page in "$home"/worksheet-*.png; do
  number=$(basename "$page" .png | sed 's/.*-0*//')
  cp "$page" "$out/worksheet-$number.png"
  echo "wrote $out/worksheet-$number.png"
done
