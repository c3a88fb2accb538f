#!/usr/bin/env bash
# Builds the demo device library into HOME_DIR's library folder:
#   HOME_DIR/Library/Application Support/DOLVI/Databases/<Maker>.xml  (one per data/library/<Maker>.sql)
#   HOME_DIR/Library/Application Support/DOLVI/Databases/Parameters.sqlite3  (data/Parameters.sql)
# Every run rebuilds the files from the SQL text; each file is built aside and moved
# into place, so a failed run leaves no half-built database behind.
set -euo pipefail
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 HOME_DIR" >&2
  exit 2
fi
if ! command -v sqlite3 >/dev/null 2>&1; then
  echo "build-demo-library: the sqlite3 command is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
DEST="$1/Library/Application Support/DOLVI/Databases"
mkdir -p "$DEST"

build() {  # build SQL_FILE TARGET
  local sql="$1" target="$2" tmp
  tmp="$(mktemp "$DEST/.building.XXXXXX")"
  rm -f "$tmp"
  # One transaction per file and no syncs until the file is complete: it is moved
  # into place only after the build succeeded.
  if ! { echo "PRAGMA synchronous=OFF; BEGIN;"; cat "$sql"; echo "COMMIT;"; } | sqlite3 -bail "$tmp"; then
    rm -f "$tmp"
    echo "build-demo-library: failed to build $target from $sql" >&2
    exit 1
  fi
  mv -f "$tmp" "$target"
}

shopt -s nullglob
for sql in "$DATA"/library/*.sql; do
  maker="$(basename "$sql" .sql)"
  build "$sql" "$DEST/$maker.xml"
done
build "$DATA/Parameters.sql" "$DEST/Parameters.sqlite3"
echo "build-demo-library: built $(ls "$DATA"/library/*.sql | wc -l) libraries and Parameters.sqlite3 in $DEST"
