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
bin="$root/build/release/bin"
grab="$bin/grab_screen"
for needed in "$bin/tessary" "$grab"; do
  [ -x "$needed" ] || { echo "screenshots: $needed is missing; build first" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "screenshots: xdotool is missing" >&2; exit 1; }

if [ -z "${TESSARY_SCREENSHOTS_INNER:-}" ]; then
  export TESSARY_SCREENSHOTS_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$out"
fi

home=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Tessary/tessary"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[LANGUAGE]\r\nDefault=english.txt\r\n' > "$XDG_CONFIG_HOME/Tessary/tessary/tessary.ini"
export TESSARY_PORT_SERVER=16100 TESSARY_PORT_EDITOR=16200 TESSARY_PORT_GRAPHER=16300

window_of() { # NAME: waits for a visible window whose title holds NAME
  for _ in $(seq 1 100); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "screenshots: no window named $1" >&2
  return 1
}
keys() { # WINDOW KEY...
  local window=$1
  shift
  xdotool windowraise "$window" windowfocus --sync "$window" >/dev/null 2>&1 || true
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.5
  done
}
shoot() { sleep 1; "$grab" "$out/$1"; echo "wrote $out/$1"; }

"$bin/tessary" --user pupil &
pid=$!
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
