#!/usr/bin/env bash
# Takes the school's screenshots of the real program for a fresh user:
#
#   bash scripts/school_screenshots.sh OUTDIR
#       writes school-login.png, school-notepad.png, school-launcher.png,
#       school-management.png
#
# Needs a release build, xvfb-run and xdotool (and openbox for window
# titles, when installed).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: scripts/school_screenshots.sh OUTDIR" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
source "$root/scripts/lib/screen_session.sh"
screen_session "$0" "$out" 1280x800 15130 tessary

key() { xdotool key --clearmodifiers "$@"; sleep 0.7; }
type_text() { xdotool type --delay 40 "$1"; sleep 0.5; }

if command -v openbox >/dev/null; then
  openbox &
  pids+=($!)
  sleep 1
fi
"$bin/tessary" --user teacher &
pids+=($!)
sleep 4
key Return                        # the role choice: student (default)
type_text "x"; key BackSpace      # the login with the preset name
shoot school-login.png
key Return                        # a teacher's first login asks for a password
type_text "chalk-42"; key Tab; type_text "chalk-42"; key Return
sleep 1
key ctrl+2                        # the models window
key ctrl+3                        # the notepad
type_text "Why does the ice melt faster in salt water?"
shoot school-notepad.png
key ctrl+3
shoot school-launcher.png
key ctrl+5                        # the teachers' space
key Return                        # its first button: user management
xdotool mousemove 422 190 click 1   # the class "pupils" (the dialog is centred on 1280x800)
sleep 0.5
shoot school-management.png
key Escape; key Escape
