#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz: libFuzzer programs built with clang-14
# and the address and undefined-behaviour sanitizers, one per reader of
# outside files (see tests/fuzz/CMakeLists.txt).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   fuzz each TARGET (default: all) for
#                                           SECONDS (default 600), all at once
#   scripts/fuzz.sh --coverage [TARGET...]  line coverage of each reader file,
#                                           measured by running the corpora once
#
# Targets: dxf dxf_lists xlsx xlsx_parts connectors texts.
#
# FUZZ_CPUS chooses the cores, as taskset reads them ("0-3", "0,2"; default:
# all). The targets run at the same time, each with an equal share of the
# cores as libFuzzer's fork workers (one worker runs in the fuzzer's own
# process). FUZZ_DIR is the build folder (default build-fuzz); JOBS the
# parallel compile jobs. clang-14 and libclang-rt-14-dev are installed when
# missing (apt, as root or through sudo).
#
# Each target starts from its seeds (tests/fuzz/corpus/<target>) and the kept
# findings (tests/fuzz/regressions/<target>), and grows its own corpus in
# FUZZ_DIR/corpus/<target>. Any finding (a crash, a sanitizer report, a failed
# check, a leak, a timeout, running out of memory) ends the script with a
# non-zero status, the input saved in FUZZ_DIR/findings/<target>/. Minimise
# it (fuzz_<target> -minimize_crash=1 -runs=10000 FILE) and keep it under
# tests/fuzz/regressions/<target>/, where the suite's test_fuzz replays it.
#
# The limits follow the goal every reader of outside files meets: an input
# under 100 KB is read, shown or refused within 5 s of processor time and
# 512 MiB. Inputs are at most 100 KB (-max_len). Under the sanitizers and the
# fuzzer's coverage the same work takes 2.5 to 12 times the processor time (the
# most where every cell or point is an allocation: the workbook of 1,500,240
# cells naming one shared string reads in 2.6 s plain and 29 s here), and the
# memory grows by a third plus the sanitizer's own (about 55 MiB) and its
# quarantine of freed blocks, here held to 64 MiB: so an input that runs past
# 60 s (-timeout, counted on the clock: each fuzzing process has a core of its
# own) or 1024 MB (-rss_limit_mb, a single allocation included) is a finding.
#
# Leaks are suppressed only by tests/fuzz/lsan.supp, whose rules name the
# allocation function LeakSanitizer shows (each with its reason): a rule
# matches any frame of a leak's stack, so a rule naming a library would hide
# every leak that passes through it.
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$PWD
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
case "$FUZZ_DIR" in /*) ;; *) FUZZ_DIR=$SRC/$FUZZ_DIR ;; esac
ALL_TARGETS=(dxf dxf_lists xlsx xlsx_parts connectors texts)

COVERAGE=0
SECONDS_EACH=600
if [ "${1:-}" = "--coverage" ]; then
  COVERAGE=1
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  SECONDS_EACH=$1
  shift
fi
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=("${ALL_TARGETS[@]}")
for t in "${TARGETS[@]}"; do
  if [[ ! " ${ALL_TARGETS[*]} " =~ " $t " ]]; then
    echo "fuzz: unknown target \"$t\" (targets: ${ALL_TARGETS[*]})" >&2
    exit 2
  fi
done

# The compiler and the fuzzer's runtime, from Debian's packages.
if ! command -v clang++-14 >/dev/null 2>&1 || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  SUDO=
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  echo "fuzz: installing clang-14 and libclang-rt-14-dev"
  $SUDO apt-get install -y clang-14 libclang-rt-14-dev llvm-14
fi

build() {  # build FOLDER EXTRA-CMAKE-ARGS...
  local dir=$1
  shift
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDOLVI_FUZZ=ON -DDOLVI_BUILD_TESTS=OFF -DDOLVI_BUILD_BENCH=OFF "$@" >/dev/null
  local programs=()
  for t in "${TARGETS[@]}"; do programs+=("fuzz_$t"); done
  cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target "${programs[@]}"
}

if [ "$COVERAGE" -eq 1 ]; then
  # The corpora run once through programs built with clang's source-based
  # coverage instead of the sanitizers.
  COV_DIR=$FUZZ_DIR-coverage
  build "$COV_DIR" -DDOLVI_FUZZ_COVERAGE=ON
  PROFILES=$COV_DIR/profiles
  rm -rf "$PROFILES"
  mkdir -p "$PROFILES"
  export QT_QPA_PLATFORM=offscreen
  objects=()
  for t in "${TARGETS[@]}"; do
    dirs=("$SRC/tests/fuzz/corpus/$t" "$SRC/tests/fuzz/regressions/$t")
    [ -d "$FUZZ_DIR/corpus/$t" ] && dirs+=("$FUZZ_DIR/corpus/$t")
    LLVM_PROFILE_FILE="$PROFILES/$t-%p-%m.profraw" "$COV_DIR/fuzz/fuzz_$t" -runs=0 "${dirs[@]}" \
      >"$PROFILES/$t.log" 2>&1 || { echo "fuzz: the corpus of $t did not run (see $PROFILES/$t.log)"; exit 1; }
    objects+=(-object "$COV_DIR/fuzz/fuzz_$t")
  done
  llvm-profdata-14 merge -sparse "$PROFILES"/*.profraw -o "$PROFILES/merged.profdata"
  for lib in "$COV_DIR"/src/libdolvi_core.so "$COV_DIR"/host/sdk/libhostsdk.so; do
    [ -f "$lib" ] && objects+=(-object "$lib")
  done
  # The readers of outside files, and what reads the drawings they give.
  readers=(host/app/DxfReader.cpp host/app/DxfText.cpp host/app/DrawingRenderer.cpp
           src/Classes/Excel/XlsxReader.cpp src/Classes/Excel/ExcelImport.cpp
           src/GUI/blockcalculations.cpp src/GUI/panels/panels.cpp src/GUI/appsettings.cpp
           src/GUI/SqliteMethods/sqlitemethods.cpp src/Classes/AutoCAD/DeviceNaming.cpp
           src/Classes/Cables/CableNumbers.cpp
           src/Classes/EquipmentList/EquipmentBlockReader.cpp src/Classes/EquipmentList/EquipmentListBuilder.cpp
           src/Classes/CableList/CableListMethods.cpp)
  present=()
  for f in "${readers[@]}"; do [ -f "$f" ] && present+=("$SRC/$f"); done
  llvm-cov-14 report "${objects[@]:1}" -instr-profile="$PROFILES/merged.profdata" "${present[@]}"
  exit 0
fi

build "$FUZZ_DIR"

# The cores: FUZZ_CPUS as taskset reads it, or all of them.
CPUS=${FUZZ_CPUS:-0-$(($(nproc) - 1))}
NCPUS=$(taskset -c "$CPUS" nproc)
SHARE=$((NCPUS / ${#TARGETS[@]}))
[ "$SHARE" -ge 1 ] || SHARE=1

# The goal's bounds as the sanitizers see them (see above).
MAX_LEN=$((100 * 1024))
TIMEOUT_S=60
RSS_LIMIT_MB=1024

FINDINGS=$FUZZ_DIR/findings
LOGS=$FUZZ_DIR/logs
mkdir -p "$LOGS"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=64"
export LSAN_OPTIONS="suppressions=$SRC/tests/fuzz/lsan.supp:print_suppressions=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "fuzz: ${TARGETS[*]} for $SECONDS_EACH s each on cores $CPUS ($NCPUS; $SHARE per target)"
pids=()
for t in "${TARGETS[@]}"; do
  corpus=$FUZZ_DIR/corpus/$t
  mkdir -p "$corpus" "$FINDINGS/$t"
  rm -f "$FINDINGS/$t"/*
  args=(-max_total_time="$SECONDS_EACH" -max_len="$MAX_LEN" -timeout="$TIMEOUT_S" -rss_limit_mb="$RSS_LIMIT_MB"
        -report_slow_units="$TIMEOUT_S" -print_final_stats=1
        -artifact_prefix="$FINDINGS/$t/" "$corpus" "$SRC/tests/fuzz/corpus/$t" "$SRC/tests/fuzz/regressions/$t")
  [ "$SHARE" -gt 1 ] && args=(-fork="$SHARE" "${args[@]}")
  (cd "$FUZZ_DIR" && taskset -c "$CPUS" "$FUZZ_DIR/fuzz/fuzz_$t" "${args[@]}" >"$LOGS/$t.log" 2>&1) &
  pids+=($!)
done

status=0
for i in "${!TARGETS[@]}"; do
  t=${TARGETS[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  # The last status line: "#<executions> ... cov: <edges> ft: <features> corp: ..."
  line=$(grep -E '^#[0-9]+.*cov: [0-9]+' "$LOGS/$t.log" | tail -n 1 || true)
  execs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$line")
  edges=$(sed -E 's/.*cov: ([0-9]+).*/\1/' <<<"$line")
  found=$(find "$FINDINGS/$t" -type f | wc -l)
  if [ "$rc" -ne 0 ] || [ "$found" -gt 0 ]; then
    status=1
    printf 'fuzz: %-10s FINDING (exit %s): executions %s, covered edges %s; input in %s; log %s\n' \
      "$t" "$rc" "${execs:-?}" "${edges:-?}" "$FINDINGS/$t" "$LOGS/$t.log"
  else
    printf 'fuzz: %-10s no finding: executions %s, covered edges %s\n' "$t" "${execs:-?}" "${edges:-?}"
  fi
done
exit "$status"
