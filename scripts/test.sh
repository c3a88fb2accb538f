#!/usr/bin/env bash
# Sets up, builds and runs every test, then runs each benchmark program once at
# its shortest, so that the benchmarks keep building and running.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
DOLVI_BUILD_BENCH=ON scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
# A build that registered no tests fails instead of passing empty.
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$(nproc)" --timeout 300

shopt -s nullglob
benches=("$BUILD_DIR"/bench/bench_*)
if [ ${#benches[@]} -eq 0 ]; then
  echo "test.sh: no benchmark programs in $BUILD_DIR/bench" >&2
  exit 1
fi
for b in "${benches[@]}"; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "test.sh: $(basename "$b") once"
  home=$(mktemp -d)
  HOME="$home" "$b" --benchmark_min_time=0 || { rm -rf "$home"; echo "test.sh: $(basename "$b") failed" >&2; exit 1; }
  rm -rf "$home"
done
