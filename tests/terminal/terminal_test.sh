#!/usr/bin/env bash
# The curses console on a real terminal: runs console_probe in a detached tmux
# session of 80 x 25 with a UTF-8 locale, types keys into it and reads the pane.
#   bash terminal_test.sh <path of console_probe>
# Every step that depends on timing waits for what the pane shows (see
# pane_wait.sh); the tmux server runs on a private socket and is killed on every
# way out.
set -u
label="terminal test"
# shellcheck source=pane_wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/pane_wait.sh"

probe=${1:-}
if [ -z "$probe" ] || [ ! -x "$probe" ]; then
  echo "terminal test: usage: terminal_test.sh <path of console_probe> (got '${probe}')" >&2
  exit 2
fi
if ! command -v tmux >/dev/null 2>&1; then
  echo "terminal test: tmux is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

export LANG=C.UTF-8 LC_ALL=C.UTF-8
export TERM=${TERM:-xterm}
[ "$TERM" = dumb ] && export TERM=xterm
unset TMUX

socket="quirmeda-terminal-$$-${RANDOM}"
session=probe
work=$(mktemp -d "${TMPDIR:-/tmp}/quirmeda-terminal-XXXXXX")
# The private socket lives in the work folder, so it goes with it.
export TMUX_TMPDIR="$work"

cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

tm() { tmux -u -L "$socket" "$@"; }

# The pane runs the probe twice (the first run is ended by a signal), each run
# once the file go.<run> appears, says after each run how it ended and whether
# the terminal settings came back as they were, and stays open to be read. The
# second run waits for the test to have read the first one's line: the probe
# takes the alternate screen and would hide it.
cat >"$work/run.sh" <<'EOF'
before=$(stty -g)
for run in 1 2; do
  while [ ! -e "$(dirname "$0")/go.$run" ]; do sleep 0.1; done
  "$1"
  rc=$?
  if [ "$before" = "$(stty -g)" ]; then tty=same; else tty=changed; fi
  echo "run $run: probe-exit=$rc tty=$tty"
  rm -f "$(dirname "$0")/probe.pid"
  stty "$before"
done
exec sleep infinity
EOF

# Row 1 holds the frame's top line and row 25 ends in the bottom-right cell.
not_scrolled() {
  local rows
  rows=$(pane 2>/dev/null)
  [[ "$(sed -n 1p <<<"$rows")" == ╔* && "$(sed -n 25p <<<"$rows")" == ÚLTIMA*\* ]]
}

# The probe has named its process id in probe.pid, and that process is the probe.
probe_named() {
  pid=$(cat "$work/probe.pid" 2>/dev/null)
  [[ "$pid" =~ ^[0-9]+$ ]] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = console_probe ]
}

tm -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
  "env TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 QUIRMEDA_PROBE_PID_FILE=$work/probe.pid \
   bash --norc --noprofile $work/run.sh '$probe'" || {
  echo "terminal test: FAILED: cannot start tmux" >&2
  exit 1
}

touch "$work/go.1"
# Code page 850 on the screen: the box characters and the Spanish letters.
wait_for "╔══════" "the frame's top line"
wait_for "║ Año ñ Ñ ¿Sí? Ç" "the letters inside the frame"
wait_for "─│┌┐└┘ ░▒▓█" "the box and shade characters"
wait_for "ÚLTIMA FILA" "the bottom row"
wait_for "╚══════" "the frame's bottom line"
# Writing the bottom-right cell scrolled nothing: the frame is still on row 1
# and the last row ends in that cell.
wait_until "the screen scrolled" not_scrolled

# A fatal signal: the terminal is restored before the probe dies of it. The
# probe names its process id in a file once its screen is up; only that process
# is signalled.
pid=""
wait_until "the probe did not name its process id" probe_named
kill -TERM "$pid"
wait_for "run 1: probe-exit=143 tty=same" "SIGTERM with the terminal restored"
fail_if_shown "Año ñ" "the probe's screen after SIGTERM"
touch "$work/go.2"
wait_for "║ Año ñ Ñ ¿Sí? Ç" "the second run's screen"

# Keys: each one shows as "#<n> KEY <code>;".
n=0
press() {  # press <tmux key> <expected code> <what>
  n=$((n + 1))
  tm send-keys -t "$session" "$1"
  wait_for "#$n KEY $2;" "$3"
}
press "ñ" 164 "a typed ñ as code page 850"
press "Ç" 128 "a typed Ç as code page 850"
press NPage 3 "PgDn"
press C-c 3 "Ctrl+C (raw: no interrupt)"
press C-s 19 "Ctrl+S (raw: no flow control)"
press C-q 17 "Ctrl+Q"
press Enter 13 "Enter"
press Home 1 "Home"
press End 6 "End"
press Up 5 "Up"
press DC 7 "Del"
press IC 22 "Ins"
press BSpace 8 "Backspace"
press F1 28 "F1"
press Escape 27 "a lone Esc"
press C-Home 29 "Ctrl+Home"
press C-End 23 "Ctrl+End (the code of Ctrl+W)"
press C-PPage 31 "Ctrl+PgUp"
press C-NPage 30 "Ctrl+PgDn"
# A character code page 850 lacks is ignored: the next key gets its number.
tm send-keys -t "$session" "€"
press x 120 "the key after an ignored one"

# Suspended and resumed (around the text viewer): the screen is drawn again
# and the keyboard is still raw.
press s 115 "the key that suspends and resumes"
wait_for "║ Año ñ Ñ ¿Sí? Ç" "the screen redrawn after resuming"
press C-c 3 "Ctrl+C after resuming"

# A terminal smaller than 80 x 25 gets a message, and the screen comes back.
tm resize-window -t "$session" -x 70 -y 20
wait_for "Terminal demasiado pequeño" "the message of a small terminal"
tm resize-window -t "$session" -x 80 -y 25
wait_for "║ Año ñ Ñ ¿Sí? Ç" "the screen redrawn after the resize"

# Alt+C ends the probe, and the terminal is as it was.
tm send-keys -t "$session" M-c
wait_for "run 2: probe-exit=0 tty=same" "Alt+C ends the program with the terminal restored"
wait_for "console_probe: ended by Alt+C" "the probe's own report"
fail_if_shown "Año ñ" "the program's screen after it ended"

echo "terminal test: passed"
