#!/usr/bin/env bash
# One bounded fuzzing run: any crash, hang, leak or sanitizer finding fails it, and the input that caused
# it is kept beside the work corpus.
# Usage: run-fuzzer.sh FUZZER WORK-FOLDER SEED-FOLDER SECONDS
set -euo pipefail
fuzzer=$1 work=$2 seeds=$3 seconds=$4

rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
[ -d "$seeds" ] && [ -n "$(ls -A "$seeds")" ] || { echo "no seed corpus in $seeds" >&2; exit 1; }

# Targets that write files work in memory where they can: the disk would slow them tenfold.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=$(mktemp -d /dev/shm/pelarin-fuzz.XXXXXX)
else
    TMPDIR=$work/tmp
    mkdir -p "$TMPDIR"
fi
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" "$seeds" 2>"$work/log" || {
    status=$?
    tail -n 60 "$work/log"
    echo "fuzzing $(basename "$fuzzer") found a fault; the input is in $work/findings" >&2
    exit "$status"
}
grep -E "^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+ +DONE)" "$work/log" || true
