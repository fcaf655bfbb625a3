#!/usr/bin/env bash
# Builds the benchmark of the office's whole-table operations (Release) and runs
# it on the synthetic office of 998 families and 1,000,000 items
# (bench/calc_office.hpp) with a last year of the same size: the index rebuild
# of maintenance option 1, the year transfer of option 2, the total list of list
# option 6 and the statistics of one member (first and second call of a run),
# each against the reading of the tables it walks, each benchmark in its own
# process (docs/benchmarks.md). The office is generated once into
# $QUIRMEDA_BENCH_DIR/calc-office (default /tmp/quirmeda-bench); the operations
# work on a copy of it in $QUIRMEDA_BENCH_DIR/office-ops (about 1.5 GB with last
# year's tables), made again when a year transfer has changed it.
# $QUIRMEDA_STATS_FAMILY chooses the family of the statistics (default 500);
# $QUIRMEDA_CALC_FAMILIES and $QUIRMEDA_CALC_ITEMS make a smaller office.
# Usage: bash scripts/bench_office_ops.sh [repetitions] [--maps auto|always|never]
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
cmake --build "$build" --target quirmeda_office_ops_bench

for filter in BM_IndexRebuildRead BM_IndexRebuild BM_YearTransferRead BM_YearTransfer \
              BM_TotalListRead BM_TotalList BM_TotalListViewer BM_StatisticsFirstRead BM_StatisticsFirst \
              BM_StatisticsAgainRead BM_StatisticsAgain; do
  "$build"/bench/quirmeda_office_ops_bench --benchmark_filter="^${filter}(/|\$)" \
    --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true "$@"
done
echo "office kept in ${QUIRMEDA_BENCH_DIR:-/tmp/quirmeda-bench}/calc-office, its working copy in office-ops"
