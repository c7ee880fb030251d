# The virtual screen the screenshot scripts photograph on. Sourced by them:
#
#   source "$root/scripts/lib/screen_session.sh"
#   screen_session SCRIPT OUTDIR GEOMETRY PORT_BASE PROGRAM...
#
# Checks that the programs are built and xdotool is there, runs SCRIPT again
# under xvfb-run (GEOMETRY like 1600x1000), and there gives it a fresh HOME
# whose settings choose English (so the first start asks nothing) and its
# own companion ports (PORT_BASE+0, +100, +200), so a session on the usual
# ones is left alone. Processes put in `pids` are ended on exit.
# Sets `bin`, `grab`, `home` and `settings`; gives fresh_home, open_example,
# end_programs, window_of, keys, click and shoot.

screen_session() {
  local script=$1 outdir=$2 geometry=$3 port_base=$4
  shift 4
  bin="$root/build/release/bin"
  grab="$bin/grab_screen"
  for program in "$@" grab_screen; do
    [ -x "$bin/$program" ] || { echo "screenshots: $bin/$program is missing; build first" >&2; exit 1; }
  done
  command -v xdotool >/dev/null || { echo "screenshots: xdotool is missing" >&2; exit 1; }

  if [ -z "${TESSARY_SCREENSHOTS_INNER:-}" ]; then
    export TESSARY_SCREENSHOTS_INNER=1
    exec xvfb-run -a -s "-screen 0 ${geometry}x24" bash "$script" "$outdir"
  fi

  home=
  pids=()
  trap end_screen_session EXIT
  fresh_home
  export TESSARY_PORT_SERVER=$port_base TESSARY_PORT_EDITOR=$((port_base + 100))
  export TESSARY_PORT_GRAPHER=$((port_base + 200))
}

fresh_home() { # a new user with nothing but English chosen; the last one is removed
  [ -n "$home" ] && rm -rf "$home"
  home=$(mktemp -d)
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  export XDG_RUNTIME_DIR="$home/run"
  mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Tessary/tessary"
  chmod 700 "$XDG_RUNTIME_DIR"
  settings="$XDG_CONFIG_HOME/Tessary/tessary/tessary.ini"
  printf '[LANGUAGE]\r\nDefault=english.txt\r\n' > "$settings"
}

end_programs() { # ends every process in `pids` and waits for it
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}

end_screen_session() {
  end_programs
  [ -n "$home" ] && rm -rf "$home"
}

window_of() { # NAME [--class]: waits for a window whose title (or class) holds NAME
  local by=--name id
  [ "${2:-}" = --class ] && by=--class
  for _ in $(seq 1 100); do
    if id=$(xdotool search --onlyvisible "$by" "$1" 2>/dev/null | tail -1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "screenshots: no window named $1" >&2
  return 1
}

keys() { # WINDOW KEY...
  local window=$1 key
  shift
  # No window manager runs here: give the window the focus ourselves and
  # type through XTEST, as a keyboard would.
  xdotool windowraise "$window" windowfocus --sync "$window" >/dev/null 2>&1 || true
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.5
  done
}

click() { # X Y [BUTTON]: a click at a screen point
  xdotool mousemove --sync "$1" "$2" click "${3:-1}"
  sleep 0.5
}

shoot() { sleep 1; "$grab" "$out/$1"; echo "wrote $out/$1"; }

open_example() { # NAME WIDTH HEIGHT: examples/quantitative/NAME.mdl in tessary, as
  # the first start's pupil (the role choice and the login each take their
  # default button); sets `model` to the model window, placed at 0,0.
  "$bin/tessary" --user pupil "$root/examples/quantitative/$1.mdl" &
  pids+=($!)
  local login
  login=$(window_of "student or a teacher")
  keys "$login" Return
  keys "$login" Return
  model=$(window_of "$1")
  xdotool windowsize "$model" "$2" "$3" windowmove "$model" 0 0
}
