#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers into its
# own folder (build-asan, or SANITIZE_DIR) and runs the whole suite there.
#
# Every process the tests start (dolvi-host, the plug-in modules it loads) is
# built the same way, and a report ends that process with an error, so the test
# that started it fails. Reports also go to files under the build folder, so a
# report in a process whose failure a test expected is not lost: the script
# fails when the suite fails or when any report file was written.
#
# Known leaks of system libraries are suppressed by scripts/lsan.supp, each
# entry with its reason; nothing in project code is. LeakSanitizer matches a
# "leak:" rule against every frame of a leak's stack (function, file and
# module names alike), not only against the frame that allocated: a rule that
# named a whole library would also hide a project leak whose stack passes
# through that library. So each rule names the function in the system library
# that made the allocation, and the stacks are unwound through the system
# libraries' own frames (fast_unwind_on_malloc=0; their code keeps no frame
# pointers) so that the function is on the stack to match. Each process's
# report ends with the rules that matched and what they hid
# (print_suppressions=1), so a rule that starts to hide more shows.
#
# Slow (a full build, then the suite at a few times its usual time); run it
# before an issue is resolved, not in CI. Extra arguments go to ctest
# (e.g. -R 'Rack' to run a part of the suite).
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$PWD
BUILD_DIR=${SANITIZE_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer"

# The sanitizers make every test a few times slower; the per-test timeouts scale.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$FLAGS" \
  -DCMAKE_MODULE_LINKER_FLAGS="$FLAGS" \
  -DDOLVI_BUILD_BENCH=OFF -DDOLVI_TEST_TIMEOUT_SCALE=4 >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

# The reports lie in the build folder, wherever SANITIZE_DIR puts it.
case $BUILD_DIR in
  /*) REPORTS=$BUILD_DIR/sanitizer-reports ;;
  *) REPORTS=$SRC/$BUILD_DIR/sanitizer-reports ;;
esac
rm -rf "$REPORTS"
mkdir -p "$REPORTS"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0:log_path=$REPORTS/asan"
export LSAN_OPTIONS="suppressions=$SRC/scripts/lsan.supp:print_suppressions=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$REPORTS/ubsan"

status=0
# A build that registered no tests fails instead of passing empty.
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$JOBS" --timeout 1200 "$@" || status=$?

# A process whose leaks were all suppressed still writes a file: the table of
# the rules that matched (print_suppressions=1). Such a file is shown, not
# counted; any other line makes the file a report.
is_suppressions_only() {
  ! grep -qvE '^(-+|Suppressions used:|[[:space:]]+count[[:space:]]+bytes[[:space:]]+template|[[:space:]]+[0-9]+[[:space:]]+[0-9]+[[:space:]]+.*|)$' "$1"
}

shopt -s nullglob
reports=()
for r in "$REPORTS"/*; do
  if is_suppressions_only "$r"; then
    echo "sanitize: suppressed in $(basename "$r"):"
    grep -E '^[[:space:]]+[0-9]+[[:space:]]' "$r"
  else
    reports+=("$r")
  fi
done
if [ ${#reports[@]} -gt 0 ]; then
  echo "sanitize: ${#reports[@]} sanitizer report(s):"
  for r in "${reports[@]}"; do
    echo "==== $r"
    cat "$r"
  done
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "sanitize: the suite passed with no sanitizer report"
else
  echo "sanitize: FAILED (see the failing tests and reports above)"
fi
exit "$status"
