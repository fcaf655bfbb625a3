#!/usr/bin/env bash
# Installs the Debian packages QUIRMEDA needs to build, test and run.
# Idempotent: when everything is present it prints nothing and changes nothing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  mold                              # the linker of both builds (many large static test programs)
  clang libclang-rt-14-dev          # sanitizer build and libFuzzer targets
  libncurses-dev                    # curses console backend
  libgtest-dev libgmock-dev         # unit and screen tests
  libbenchmark-dev                  # bench/
  tmux                              # terminal tests of the real binary
  python3 python3-dbfread           # independent reader for the table interoperability test
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
