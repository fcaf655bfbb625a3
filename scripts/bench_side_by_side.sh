#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs the side-by-side mode: seven operations
# on the synthetic office of 1,000,000 items, each in its own process, one row
# per operation (median time, system calls per operation, peak memory). See
# docs/benchmarks.md. The office is kept in $QUIRMEDA_BENCH_DIR (default
# /tmp/quirmeda-bench) and reused by later runs.
# Usage: bash scripts/bench_side_by_side.sh [--reps N] [--csv] [--items N]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B bench-build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
      -DQUIRMEDA_BENCH=ON -DQUIRMEDA_TESTS=OFF >/dev/null
cmake --build bench-build --target quirmeda_side_by_side >&2

bench-build/bench/quirmeda_side_by_side "$@"
