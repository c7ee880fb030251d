#!/usr/bin/env bash
# Photographs the dialogs of models in the school's folders in the real
# program, for the README:
#
#   bash scripts/model_dialog_screenshots.sh OUTDIR
#
# Under a virtual display, on a fresh settings and data folder, a pupil:
#   model-open-dialog.png   the open dialog with the class tree
#   reference-dialog.png    the choice of the teacher's reference model
#   logic-verdict.png       the verdict of Test on a wrong rule
#   history-window.png      the history of the session
# Needs a release build and xdotool.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: scripts/model_dialog_screenshots.sh OUTDIR" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
source "$root/scripts/lib/screen_session.sh"
screen_session "$0" "$out" 1280x800 16100 tessary

"$bin/tessary" --user pupil &
pids+=($!)
login=$(window_of "student or a teacher")
keys "$login" Return
keys "$login" Return
# The first start made the school and copied the example models into every
# "Examples" folder; the teacher has saved the reference of "Examples".
teacher=$(find "$home" -type d -path "*/teachers/teacher/Examples" | head -1)
pupil=$(find "$home" -type d -path "*/pupils/pupil/Examples" | head -1)
[ -n "$teacher" ] && [ -n "$pupil" ] || { echo "screenshots: no data tree" >&2; exit 1; }
cp "$root/examples/logic/MA.txt" "$teacher/MA.txt"
frame=$(window_of "Tessary")
keys "$frame" ctrl+2
model=$(window_of "Modelling")
xdotool windowsize "$model" 1280 800 windowmove "$model" 0 0
keys "$model" alt+2

# The open dialog: the class tree on the left, subjects and models on the right.
keys "$model" ctrl+o
dialog=$(window_of "Open model")
keys "$dialog" Tab Down Down
shoot model-open-dialog.png
keys "$dialog" Escape

# The reference: the teacher's node, then the subject with a reference.
keys "$model" ctrl+shift+r
dialog=$(window_of "Define Reference Model")
keys "$dialog" End
# The subject with a reference, clicked (the dialog is centred on 1280x800).
xdotool mousemove 690 259 click 1
sleep 0.5
shoot reference-dialog.png
keys "$dialog" Return

# A wrong rule, tested.
"$bin/tessary" "$pupil/logic_class_wrong.mdl"
window_of "logic_class_wrong" >/dev/null
keys "$model" F9
sleep 2
shoot logic-verdict.png
xdotool key Return
sleep 0.5

# The history of the session.
keys "$model" ctrl+h
history=$(window_of "History -")
xdotool windowmove "$history" 200 120
shoot history-window.png
