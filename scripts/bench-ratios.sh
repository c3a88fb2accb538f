#!/usr/bin/env bash
# Runs the benchmark programs whose ratios have goals RUNS times each (default
# 3), pinned to two cores (CPUS, default 0,1), each run started only when the
# load average is under MAX_LOAD (default 2; it waits up to WAIT_S seconds,
# default 1800, and says so when it starts anyway), and prints every ratio the
# programs print with its min / median / max over the runs, beside the load at
# each start. The programs' whole outputs are kept in OUT (default
# bench-ratios-<time>/).
#
#   scripts/bench-ratios.sh [BUILD_DIR] [PROGRAM...]
#
# BUILD_DIR defaults to build, built with DOLVI_BUILD_BENCH=ON; the programs
# default to bench_lists bench_export bench_export_window bench_racks
# bench_host_view. Extra
# arguments for every program go in BENCH_ARGS (e.g. a filter).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
shift || true
PROGRAMS=("$@")
[ ${#PROGRAMS[@]} -gt 0 ] || PROGRAMS=(bench_lists bench_export bench_export_window bench_racks bench_host_view)
RUNS=${RUNS:-3}
CPUS=${CPUS:-0,1}
MAX_LOAD=${MAX_LOAD:-2}
WAIT_S=${WAIT_S:-1800}
OUT=${OUT:-bench-ratios-$(date -u +%Y%m%dT%H%M%SZ)}
mkdir -p "$OUT"

load1() { cut -d' ' -f1 /proc/loadavg; }

# Waits for a calm machine; prints the load at the start.
wait_calm() {
    local waited=0
    while awk -v l="$(load1)" -v m="$MAX_LOAD" 'BEGIN { exit !(l >= m) }'; do
        if [ "$waited" -ge "$WAIT_S" ]; then
            echo "load $(load1) still at or above $MAX_LOAD after ${WAIT_S} s: starting anyway" >&2
            break
        fi
        sleep 10
        waited=$((waited + 10))
    done
    load1
}

for program in "${PROGRAMS[@]}"; do
    bin="$BUILD_DIR/bench/$program"
    [ -x "$bin" ] || { echo "no $bin: build with DOLVI_BUILD_BENCH=ON" >&2; exit 2; }
done

echo "commit $(git rev-parse --short HEAD), $RUNS runs on cores $CPUS, outputs in $OUT/"
for run in $(seq 1 "$RUNS"); do
    for program in "${PROGRAMS[@]}"; do
        load=$(wait_calm)
        echo "run $run $program: load $load at the start"
        {
            echo "# load at start: $load"
            QT_QPA_PLATFORM=offscreen taskset -c "$CPUS" "$BUILD_DIR/bench/$program" ${BENCH_ARGS:-}
        } >"$OUT/$program.$run.txt" 2>"$OUT/$program.$run.err" || echo "  $program run $run failed (see $OUT/$program.$run.err)" >&2
    done
done

# The table: every number a summary line ("  wall ...", "  cpu  ..." or "  mem  ...") gives
# after a colon, named by the text before it.
/usr/bin/python3 - "$OUT" "$RUNS" "${PROGRAMS[@]}" <<'EOF'
import re, statistics, sys
out, runs, programs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
number = re.compile(r':\s+(-?\d+(?:\.\d+)?)')
for program in programs:
    values, headings, loads = {}, [], []
    for run in range(1, runs + 1):
        try:
            lines = open(f"{out}/{program}.{run}.txt").read().splitlines()
        except OSError:
            continue
        for line in lines:
            if line.startswith("# load at start:"):
                loads.append(line.split(":")[1].strip())
            elif ("goal" in line or "target" in line) and not line.startswith(" ") and line not in headings:
                headings.append(line)
            m = re.match(r'  (wall|cpu |mem )\s+(.*)$', line)
            if not m:
                continue
            clock, text = m.group(1).strip(), m.group(2)
            first = text.split()[0] if text.split() else ""
            subject = first if (first[:1].isupper() or first.startswith("BM_")) and not first.endswith(":") else ""
            # A line per size ("at 10000 devices ...") names its later figures by that size.
            size = re.match(r'at \d+ \w+', text)
            if size:
                subject = size.group(0)
            start = 0
            for k, n in enumerate(number.finditer(text)):
                label = " ".join(text[start:n.start()].split(";")[-1].split())
                if k > 0 and subject:
                    label = subject + " | " + label
                values.setdefault((clock, label), []).append(float(n.group(1)))
                start = n.end()
    print(f"\n{program} (loads at the starts: {', '.join(loads)})")
    for h in headings:
        print("  " + h)
    # As wide as the longest name: a cut name can read as another figure.
    width = max([70] + [len(label) for _, label in values])
    print(f"  {'clock':5} {'ratio':{width}} {'min':>7} {'median':>7} {'max':>7}  runs")
    for (clock, label), v in values.items():
        print(f"  {clock:5} {label:{width}} {min(v):7.2f} {statistics.median(v):7.2f} {max(v):7.2f}  {len(v)}")
EOF
