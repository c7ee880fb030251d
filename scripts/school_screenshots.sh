#!/usr/bin/env bash
# Takes the school's screenshots of the real program in a fresh settings and
# data folder:   xvfb-run -a -s "-screen 0 1280x800x24" bash scripts/school_screenshots.sh OUT_DIR
# Needs xdotool (and openbox for window titles, when installed). The program
# and grab_screen come from build/release/bin.
set -euo pipefail
out=$(realpath "${1:?usage: school_screenshots.sh OUT_DIR}")
bin=$(cd "$(dirname "${BASH_SOURCE[0]}")/../build/release/bin" && pwd)
home=$(mktemp -d)
pid= wm=
trap 'kill $pid $wm 2>/dev/null || true; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
mkdir -p "$XDG_CONFIG_HOME/Tessary/tessary"
printf '[LANGUAGE]\nDefault=english.txt\n' >"$XDG_CONFIG_HOME/Tessary/tessary/tessary.ini"

shot() { sleep 1.5; "$bin/grab_screen" "$out/$1"; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.7; }
type_text() { xdotool type --delay 40 "$1"; sleep 0.5; }

if command -v openbox >/dev/null; then
  openbox &
  wm=$!
  sleep 1
fi
"$bin/tessary" --user teacher &
pid=$!
sleep 4
key Return                        # the role choice: student (default)
type_text "x"; key BackSpace      # the login with the preset name
shot school-login.png
key Return                        # a teacher's first login asks for a password
type_text "chalk-42"; key Tab; type_text "chalk-42"; key Return
sleep 1
key ctrl+2                        # the models window
key ctrl+3                        # the notepad
type_text "Why does the ice melt faster in salt water?"
shot school-notepad.png
key ctrl+3
shot school-launcher.png
key ctrl+5                        # the teachers' space
key Return                        # its first button: user management
xdotool mousemove 422 190 click 1   # the class "pupils" (the dialog is centred on 1280x800)
sleep 0.5
shot school-management.png
key Escape; key Escape
