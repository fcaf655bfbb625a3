#!/usr/bin/env bash
# Sets up, builds and runs every test: first the normal build (g++, Release),
# then the same suite once more under AddressSanitizer +
# UndefinedBehaviorSanitizer (clang, which also builds the libFuzzer targets and
# runs them briefly). In both builds the test programs are compiled 16 files at
# a time as unity builds (in the sanitizers' build with gtest and the standard
# headers precompiled); the program's own files are compiled alone in both.
# The checks that are not tests (each library linked alone, the record
# bindings, the crash trial's build) are left to the first build, and the
# sanitizers' build keeps line tables only, all its stack traces need.
# Each test program runs in a few shards (a start of a sanitized program costs
# more than most tests), two shards per processor: many tests wait on the
# processes they start and kill.
# Each phase's wall time is printed as it ends and all of them at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

phases=()
# phase NAME COMMAND...: runs the command, timing it.
phase() {
  local name=$1
  shift
  local start=$EPOCHREALTIME
  "$@"
  local secs
  secs=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  phases+=("$(printf '%-24s %8s s' "$name" "$secs")")
  echo "== phase $name: $secs s" >&2
}
report() {
  echo "== phase times ($(nproc) processors)"
  printf '%s\n' "${phases[@]}"
}
trap report EXIT

phase "set-up" bash scripts/setup.sh

jobs=$(nproc)
test_jobs=$((2 * jobs))

phase "g++ configure" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
      -DQUIRMEDA_UNITY_TESTS=ON -DQUIRMEDA_SHARDED_TESTS=ON >/dev/null
phase "g++ build" cmake --build build -j "$jobs"
phase "g++ tests" ctest --test-dir build --output-on-failure -j "$test_jobs"

phase "sanitizers configure" cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DQUIRMEDA_SANITIZE=ON -DQUIRMEDA_FUZZ=ON \
      -DQUIRMEDA_UNITY_TESTS=ON -DQUIRMEDA_SHARDED_TESTS=ON -DQUIRMEDA_BUILD_CHECKS=OFF >/dev/null
phase "sanitizers build" cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
phase "sanitizers tests" ctest --test-dir build-asan --output-on-failure -j "$test_jobs"
