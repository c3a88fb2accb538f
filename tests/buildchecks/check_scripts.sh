#!/usr/bin/env bash
# Runs scripts/sanitize.sh with cmake and ctest replaced by stubs that note
# their arguments and environment, and reads scripts/test.sh: every CTest run
# of the scripts fails when no test was registered (--no-tests=error), the
# sanitizer run lists what each suppression matched (print_suppressions=1),
# and an absolute SANITIZE_DIR keeps its reports folder there, not inside the
# source tree. Usage: check_scripts.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
SRC=$1
SCRATCH=$2
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH/bin"
# The ctest stub writes, when asked (STUB_REPORT), a report file as a
# sanitized process would: only the table of matched suppressions, or a leak.
for tool in cmake ctest; do
  cat > "$SCRATCH/bin/$tool" <<STUB
#!/usr/bin/env bash
echo "$tool \$*" >> "$SCRATCH/calls"
if [ "$tool" = ctest ]; then
  echo "LSAN_OPTIONS=\$LSAN_OPTIONS" >> "$SCRATCH/calls"
  log=\$(echo "\$ASAN_OPTIONS" | tr ':' '\n' | sed -n 's/^log_path=//p')
  case "\${STUB_REPORT:-}" in
    suppressions) printf -- '---\nSuppressions used:\n  count      bytes template\n      1       1032 _dbus_read\n---\n' > "\$log.101" ;;
    leak) printf '==102==ERROR: LeakSanitizer: detected memory leaks\n' > "\$log.102" ;;
  esac
fi
exit 0
STUB
  chmod +x "$SCRATCH/bin/$tool"
done
fail=0
build="$SCRATCH/asan build"
PATH="$SCRATCH/bin:$PATH" SANITIZE_DIR="$build" JOBS=1 "$SRC/scripts/sanitize.sh" > "$SCRATCH/out" 2>&1 || {
  echo "check_scripts: scripts/sanitize.sh failed with stubs:"; cat "$SCRATCH/out"; fail=1; }
if [ ! -d "$build/sanitizer-reports" ]; then
  echo "check_scripts: no reports folder in the absolute SANITIZE_DIR $build"; fail=1
fi
if [ -e "$SRC/$build" ]; then
  echo "check_scripts: the reports folder was made inside the source tree, under $SRC/$build"; fail=1
  rm -rf "$SRC/$build"
  rmdir -p --ignore-fail-on-non-empty "$(dirname "$SRC/$build")" 2>/dev/null || true
fi
ctest_calls=$(grep -c '^ctest ' "$SCRATCH/calls" || true)
if [ "$ctest_calls" -ne 1 ] || ! grep -q '^ctest .*--no-tests=error' "$SCRATCH/calls"; then
  echo "check_scripts: scripts/sanitize.sh runs ctest without --no-tests=error:"; cat "$SCRATCH/calls"; fail=1
fi
if ! grep -q '^LSAN_OPTIONS=.*print_suppressions=1' "$SCRATCH/calls"; then
  echo "check_scripts: scripts/sanitize.sh runs without print_suppressions=1:"; cat "$SCRATCH/calls"; fail=1
fi
# Matched suppressions alone pass and are shown; a report fails the run.
PATH="$SCRATCH/bin:$PATH" SANITIZE_DIR="$build" JOBS=1 STUB_REPORT=suppressions "$SRC/scripts/sanitize.sh" > "$SCRATCH/out" 2>&1 || {
  echo "check_scripts: matched suppressions alone failed the sanitizer run:"; cat "$SCRATCH/out"; fail=1; }
if ! grep -q '_dbus_read' "$SCRATCH/out"; then
  echo "check_scripts: the matched suppressions were not shown:"; cat "$SCRATCH/out"; fail=1
fi
if PATH="$SCRATCH/bin:$PATH" SANITIZE_DIR="$build" JOBS=1 STUB_REPORT=leak "$SRC/scripts/sanitize.sh" > "$SCRATCH/out" 2>&1; then
  echo "check_scripts: a leak report did not fail the sanitizer run:"; cat "$SCRATCH/out"; fail=1
fi

# scripts/test.sh installs and builds first, so it is read, not run: each
# line that runs ctest asks for it.
while IFS= read -r line; do
  case $line in
    *--no-tests=error*) ;;
    *) echo "check_scripts: scripts/test.sh runs ctest without --no-tests=error: $line"; fail=1 ;;
  esac
done < <(grep -E '^[^#]*\bctest ' "$SRC/scripts/test.sh")
if ! grep -qE '^[^#]*\bctest ' "$SRC/scripts/test.sh"; then
  echo "check_scripts: scripts/test.sh runs no ctest"; fail=1
fi
rm -rf "$SCRATCH"
exit $fail
