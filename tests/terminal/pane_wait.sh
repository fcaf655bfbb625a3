# Waiting on what a tmux pane shows, for the terminal tests (sourced, not run).
# The sourcing script defines `tm` (tmux on its private socket), `session` and
# `label` (the prefix of its messages) before calling these.
#
# Nothing here waits for a fixed time: every wait polls until what it waits for
# is there, up to `wait_limit` seconds. The limit is generous on purpose: on a
# loaded machine (a parallel build, ctest -j8) a step that takes milliseconds
# can take seconds, and the limit only decides how long a real failure takes
# to be reported.
wait_limit=60

fail() {
  echo "$label: FAILED: $*" >&2
  exit 1
}

pane() { tm capture-pane -p -t "$session"; }

# True when the pane shows `text` now (a pane that cannot be read shows nothing).
pane_shows() { grep -qF -- "$1" <<<"$(pane 2>/dev/null)"; }

# wait_until <what> <command> [args...]: runs the command until it succeeds.
# After the limit: fails, saying what was awaited and what the pane shows.
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + wait_limit))
  until "$@"; do
    if ((SECONDS >= deadline)); then
      echo "$label: FAILED: $what (waited ${wait_limit} s). The pane shows:" >&2
      pane >&2 2>/dev/null
      exit 1
    fi
    sleep 0.1
  done
}

# wait_for <text> <what>: until the pane shows `text`.
wait_for() { wait_until "$2: '$1' did not appear" pane_shows "$1"; }

# fail_if_shown <text> <what>: for a state already settled (the line the
# pane's wrapper prints after the program has ended proves that it is).
fail_if_shown() {
  local out
  out=$(pane)
  if grep -qF -- "$1" <<<"$out"; then
    echo "$label: FAILED: $2: '$1' is still shown. The pane shows:" >&2
    printf '%s\n' "$out" >&2
    exit 1
  fi
}
