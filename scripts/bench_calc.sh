#!/usr/bin/env bash
# Builds the calculation benchmark (Release) and runs it on the synthetic office
# of 998 families and 1,000,000 items (bench/calc_office.hpp): the read pass, the
# calculation pass, both in turn with their ratio, the preparation of every
# member's form-100 import file against the read pass, and the opening of a
# section's items as the income-tax entry lists them, each benchmark in its
# own process (docs/benchmarks.md). The office is generated once (about half a
# minute) into $QUIRMEDA_BENCH_DIR/calc-office (default /tmp/quirmeda-bench)
# and reused by later runs; $QUIRMEDA_CALC_FAMILIES and $QUIRMEDA_CALC_ITEMS
# make a smaller one for a quick check.
# Usage: bash scripts/bench_calc.sh [repetitions] [--maps auto|always|never]
# The build goes to $QUIRMEDA_BENCH_BUILD (default bench-build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
reps=3
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  reps=$1
  shift
fi
build=${QUIRMEDA_BENCH_BUILD:-bench-build}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
      -DQUIRMEDA_BENCH=ON -DQUIRMEDA_TESTS=OFF >/dev/null
cmake --build "$build" --target quirmeda_calc_bench

for filter in BM_OfficeReadPass BM_OfficeCalcPass BM_OfficePasses BM_OfficePrepare BM_SectionScope; do
  "$build"/bench/quirmeda_calc_bench --benchmark_filter="^${filter}(/|\$)" \
    --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true "$@"
done
echo "office kept in ${QUIRMEDA_BENCH_DIR:-/tmp/quirmeda-bench}/calc-office"
