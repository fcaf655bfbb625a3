#!/usr/bin/env bash
# Sets up, builds and starts QUIRMEDA on a demo data folder.
#   bash scripts/demo.sh [data-folder]
# The folder (default: $HOME/.quirmeda-demo) must lie outside the source tree.
# A new or empty folder receives the shipped files (screen texts, rate table,
# table and settings templates), which the first start installs; a folder used
# before is started as it is, with its families and settings. Delete it to start
# afresh. The terminal must be at least 80 columns by 25 rows; Alt+C ends the
# program at once, "-" and "+" at the main menu end it saving the settings.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build build -j "$(nproc)" --target quirmeda shipped_data >/dev/null

demo=$(realpath -m -- "${1:-$HOME/.quirmeda-demo}")
case "$demo/" in
  "$(pwd -P)/"*)
    echo "demo: the data folder must lie outside the source tree ($demo)" >&2
    exit 2
    ;;
esac
mkdir -p "$demo"

if [ ! -e "$demo/LISTA15.DBF" ] && [ ! -e "$demo/RENMEMOR.MEM" ]; then
  for f in RENTEXTO.DBF RENTABLA.DBF LISTA15.RES RENTA15.RES RENMEMOR.RES; do
    cp "$root/build/shipped/$f" "$demo/$f"
  done
  echo "demo: new data folder $demo"
else
  echo "demo: data folder $demo"
fi

cd "$demo"
exec "$root/build/src/quirmeda"
