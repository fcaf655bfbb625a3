#!/usr/bin/env bash
# Sets up, builds and starts QUIRMEDA on a demo data folder.
#   bash scripts/demo.sh [data-folder]
# The folder (default: $HOME/.quirmeda-demo) must lie outside the source tree.
# A new or empty folder receives the shipped files (screen texts, rate table,
# table and settings templates), which the first start installs; a folder used
# before is started as it is, with its families and settings. Delete it to start
# afresh. The terminal must be at least 80 columns by 25 rows; Alt+C ends the
# program at once, "-" and "+" at the main menu end it saving the settings.
# Says each step on its way (in Spanish, like the program); the build shows its
# own progress.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

step() { printf '%s\n' "$*"; }

# Checked first, so that a wrong folder is told before the long first build.
demo=$(realpath -m -- "${1:-$HOME/.quirmeda-demo}")
case "$demo/" in
  "$(pwd -P)/"*)
    echo "demo: la carpeta de datos debe estar fuera del código fuente ($demo)" >&2
    exit 2
    ;;
esac

step "Instalando dependencias (solo las que falten)…"
bash scripts/setup.sh

step "Compilando (la primera vez tarda unos minutos)…"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build build -j "$(nproc)" --target quirmeda shipped_data

mkdir -p "$demo"
if [ ! -e "$demo/LISTA15.DBF" ] && [ ! -e "$demo/RENMEMOR.MEM" ]; then
  step "Preparando la carpeta de datos nueva $demo…"
  for f in RENTEXTO.DBF RENTABLA.DBF LISTA15.RES RENTA15.RES RENMEMOR.RES INTERREN.DBF INTERPAT.DBF; do
    cp "$root/build/shipped/$f" "$demo/$f"
  done
else
  step "Abriendo la carpeta de datos $demo (ya usada)…"
fi

# The folders of the tax agency's import files (the program creates none).
mkdir -p "$demo/AEAT/100" "$demo/AEAT/714"

step "Arrancando QUIRMEDA… (para salir: \"-\" y luego \"+\" en el menú principal)"
cd "$demo"
exec "$root/build/src/quirmeda"
