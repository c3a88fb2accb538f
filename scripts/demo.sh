#!/usr/bin/env bash
# Sets up, builds and runs the demo: the stand-in host loads the plug-in and runs
# the demo script; the drawing is left in ./demo-out as demo.dxf, with a picture
# of it beside it (demo.png).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
OUT=${DEMO_OUT:-$PWD/demo-out}
mkdir -p "$OUT"
if [ -x "$BUILD_DIR/bin/dolvi-host" ] && [ -f data/demo/demo.script ]; then
  export DOLVI_DEMO_HOME=${DOLVI_DEMO_HOME:-$OUT/home}
  [ -x scripts/build-demo-library.sh ] && scripts/build-demo-library.sh "$DOLVI_DEMO_HOME"
  HOME="$DOLVI_DEMO_HOME" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
    "$BUILD_DIR/bin/dolvi-host" --new "$OUT/demo.dxf" --script data/demo/demo.script --save \
    --render "$OUT/demo.png"
  echo "demo: drawing saved to $OUT/demo.dxf, its picture to $OUT/demo.png"
else
  echo "demo: built the plug-in modules:"
  ls -1 "$BUILD_DIR"/bin/dolvi-acad*.so
fi
