#!/usr/bin/env bash
# Configures and builds everything into ./build with all cores (JOBS sets how many).
# The benchmark programs are built when DOLVI_BUILD_BENCH=ON; scripts/test.sh asks.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  -DDOLVI_BUILD_BENCH=${DOLVI_BUILD_BENCH:-OFF} >/dev/null
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"
