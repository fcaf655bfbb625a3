#!/usr/bin/env bash
# The real program on a real terminal: runs quirmeda in a detached tmux session
# of 80 x 25 (UTF-8) in a fresh data folder holding only the shipped files,
# types keys into it and reads the pane and the files back.
#   bash quirmeda_test.sh <path of quirmeda> <folder of the shipped files>
# First run: title screen, a key, main menu, "-", "+": exit code 0, the terminal
# as it was, the tables installed and the settings saved with MMEMABANDO "-".
# Second run: SIGTERM at the main menu: exit code 1, the terminal as it was, the
# settings file untouched.
# Every step that depends on timing waits for what the pane shows (see
# pane_wait.sh): a key is sent once the prompt that reads it is on screen, and
# the files are read once the line the pane prints after the program has ended
# is there. The tmux server runs on a private socket and is killed on every way
# out.
set -u
label="quirmeda test"
# shellcheck source=pane_wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/pane_wait.sh"

program=${1:-}
shipped=${2:-}
if [ -z "$program" ] || [ ! -x "$program" ] || [ -z "$shipped" ] || [ ! -d "$shipped" ]; then
  echo "quirmeda test: usage: quirmeda_test.sh <path of quirmeda> <folder of the shipped files>" >&2
  exit 2
fi
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
if ! command -v tmux >/dev/null 2>&1; then
  echo "quirmeda test: tmux is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX

socket="quirmeda-program-$$-${RANDOM}"
session=program
work=$(mktemp -d "${TMPDIR:-/tmp}/quirmeda-program-XXXXXX")
export TMUX_TMPDIR="$work"  # the private socket goes with the work folder
data="$work/data"

cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

mkdir "$data" || fail "cannot make the data folder"
for f in RENTEXTO.DBF RENTABLA.DBF LISTA15.RES RENTA15.RES RENMEMOR.RES; do
  cp "$shipped/$f" "$data/" || fail "shipped file $f missing in $shipped"
done

tm() { tmux -u -L "$socket" "$@"; }

# The pane runs the program twice in the data folder, the second time once the
# file go.2 appears; before each run the process that becomes the program writes
# its id. After each run it says how the program ended and whether the terminal
# settings came back as they were.
cat >"$work/run.sh" <<'EOF'
program=$1
cd "$2" || exit 1
before=$(stty -g)
for run in 1 2; do
  while [ ! -e "$3/go.$run" ]; do sleep 0.1; done
  sh -c 'echo $$ >"$1.tmp" && mv "$1.tmp" "$1" && exec "$2"' sh "$3/pid.$run" "$program"
  rc=$?
  if [ "$before" = "$(stty -g)" ]; then tty=same; else tty=changed; fi
  stty "$before"
  clear
  echo "run $run: quirmeda-exit=$rc tty=$tty"
done
exec sleep infinity
EOF

# True once run <n> has written its process id and that process has become the
# program; the id is left in `pid`.
program_named() {
  pid=$(cat "$work/pid.$1" 2>/dev/null)
  [[ "$pid" =~ ^[0-9]+$ ]] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = quirmeda ]
}

# The value byte of MMEMABANDO in the settings file: its 32-byte header starts
# with the name, the value follows it.
abando() {
  local off
  off=$(grep -obUa "MMEMABANDO" "$data/RENMEMOR.MEM" | head -n 1 | cut -d: -f1)
  [ -n "$off" ] || return 1
  tail -c +$((off + 33)) "$data/RENMEMOR.MEM" | head -c 1
}

tm -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
  "env TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 bash --norc --noprofile $work/run.sh '$program' '$data' '$work'" ||
  fail "cannot start tmux"

# ---- Run 1: from the title screen to the end through the menu ----
touch "$work/go.1"
pid=""
wait_until "run 1 did not name the program's process id" program_named 1
wait_for "Pulse cualquier tecla para continuar . . ." "the key prompt of the title screen"
wait_for "Vs. 1.2w64 Ficheros PDF" "the version line of the title screen"
wait_for "╔═══════" "the title screen's frame"
tm send-keys -t "$session" x
wait_for "MENU DE QUIRMEDA-15" "the main menu's title"
wait_for "[1] Preparar Declaraciones" "the main menu's first option"
wait_for "[6] Utilidades Despacho" "the main menu's last option"
wait_for "¿ OPCION ?    [ ]  [-] Salir" "the main menu's prompt"
tm send-keys -t "$session" -- -
wait_for "SALIR DEL PROGRAMA" "the exit question's title"
wait_for "¿ SEGURO ?    [ ]  [+] Sí / [-] Volver al Menú" "the exit question"
tm send-keys -t "$session" +
wait_for "run 1: quirmeda-exit=0 tty=same" "the end with exit code 0 and the terminal restored"

for f in LISTA15.DBF RENTA15.DBF RENMEMOR.MEM RENTEXTO.NDX RENTA15.NDX IMPRE15.NDX PATRI15.NDX LISTA15.NDX; do
  [ -f "$data/$f" ] || fail "$f was not made by the first start"
done
for f in LISTA15.RES RENTA15.RES RENMEMOR.RES; do
  [ -e "$data/$f" ] && fail "the template $f is still there"
done
[ "$(abando)" = "-" ] || fail "RENMEMOR.MEM does not hold MMEMABANDO \"-\" (got '$(abando)')"
saved=$(md5sum <"$data/RENMEMOR.MEM")

# ---- Run 2: SIGTERM at the main menu ----
touch "$work/go.2"
wait_until "run 2 did not name the program's process id" program_named 2
wait_for "Pulse cualquier tecla para continuar . . ." "the second start's key prompt"
tm send-keys -t "$session" x
wait_for "MENU DE QUIRMEDA-15" "the second start's main menu"
wait_for "¿ OPCION ?    [ ]  [-] Salir" "the second start's menu prompt"
kill -TERM "$pid"
wait_for "run 2: quirmeda-exit=1 tty=same" "SIGTERM ends with exit code 1 and the terminal restored"
[ "$(md5sum <"$data/RENMEMOR.MEM")" = "$saved" ] || fail "SIGTERM changed the settings file"

echo "quirmeda test: passed"
