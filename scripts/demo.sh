#!/usr/bin/env bash
# Sets up, builds and runs the demo: the stand-in host loads the plug-in and runs
# data/demo/demo.script on the demo library, through the plug-in's own windows.
# Everything it makes is left in ./demo-out (or $DEMO_OUT): the drawing, a
# picture of it, and the workbooks the schemes manager exported.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
scripts/setup.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
OUT=${DEMO_OUT:-$ROOT/demo-out}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

# A fresh home of its own on every run: the demo library is built into it,
# and the plug-in's settings (units, last numbers) neither come from the user's
# nor from an earlier run.
if [ -z "${DOLVI_DEMO_HOME:-}" ]; then
  DOLVI_DEMO_HOME=$OUT/home
  rm -rf "$DOLVI_DEMO_HOME"
fi
export DOLVI_DEMO_HOME
scripts/build-demo-library.sh "$DOLVI_DEMO_HOME"
# What an earlier run left is replaced, not read: the drawing and the project
# database the schemes manager keeps beside it.
rm -f "$OUT/demo.dxf" "$OUT/demo.png" "$OUT/EquipmentList.xlsx" "$OUT/CableList.xlsx" \
  "$OUT/DolviParameters.sqlite3"

# The script's file steps name their files relative to the working folder.
(
  cd "$OUT"
  HOME="$DOLVI_DEMO_HOME" XDG_CONFIG_HOME="$DOLVI_DEMO_HOME/.config" \
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
    "$BUILD_DIR/bin/dolvi-host" --new demo.dxf --script "$ROOT/data/demo/demo.script" --save \
    --render demo.png
)

echo
echo "demo: the drawing (DXF R2000):  $OUT/demo.dxf"
echo "demo: a picture of the drawing: $OUT/demo.png"
echo "demo: the equipment list:       $OUT/EquipmentList.xlsx"
echo "demo: the cable list:           $OUT/CableList.xlsx"
