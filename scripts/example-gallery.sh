#!/usr/bin/env bash
# Photographs every example model of the curriculum units in the real
# program, for the gallery of the README and the manual.
#
#   bash scripts/example-gallery.sh OUTDIR
#
# Under a virtual display (xvfb-run), on a fresh settings and data folder (a
# temporary HOME), opens each examples/<unit>/<model>.mdl as the first
# start's pupil and writes OUTDIR/<unit>_<model>.png, and after pressing
# play OUTDIR/<unit>_<model>_run.png. Needs a release build
# (bash scripts/tessary.sh start builds one) and xdotool.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: scripts/example-gallery.sh OUTDIR" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
source "$root/scripts/lib/screen_session.sh"
screen_session "$0" "$out" 1280x800 15790 tessary

for unit in heat electricity plants animals climate body economy; do
  for model in "$root/examples/$unit"/*.mdl; do
    name=$(basename "$model" .mdl)
    "$bin/tessary" --user pupil "$model" &
    pids+=($!)
    login=$(window_of "student or a teacher")
    keys "$login" Return
    keys "$login" Return
    window=$(window_of "$name")
    xdotool windowsize "$window" 1280 800 windowmove "$window" 0 0
    shoot "${unit}_${name}.png"
    # Play: the pictures follow the values as the run goes.
    click 830 42
    sleep 3
    shoot "${unit}_${name}_run.png"
    end_programs
    fresh_home
  done
done
