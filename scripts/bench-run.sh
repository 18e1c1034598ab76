#!/usr/bin/env bash
# Run benchmark: builds Pelarin and bench_run, starts a private MariaDB, times whole runs of
# Pelarin (1,000 and 10,000 visits; the stand-in service answering after 0 and 20 ms) and stops
# the server again, also on failure. Arguments go to bench_run (--visits 1000,10000 --delays 0,20).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELARIN_WERROR=ON
cmake --build "$build" -j"$(nproc)" --target Pelarin bench_run

# shellcheck source=scripts/testdb.sh
source "$root/scripts/testdb.sh"
trap 'testdb_stop "$build/benchrun"' EXIT
testdb_start "$build/benchrun"

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$build/benchrun/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
"$build/bench/bench_run" "$@"
