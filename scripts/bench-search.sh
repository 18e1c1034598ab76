#!/usr/bin/env bash
# Visit search benchmark: builds bench_search, starts a private MariaDB, fills it with a
# HOSxP-sized year of visits, runs the benchmark and stops the server again, also on failure.
# Arguments go to bench_search (--rounds N).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELARIN_WERROR=ON
cmake --build "$build" -j"$(nproc)" --target bench_search

# shellcheck source=scripts/testdb.sh
source "$root/scripts/testdb.sh"
trap 'testdb_stop "$build/benchdb"' EXIT
testdb_start "$build/benchdb"

client=(mariadb --no-defaults --socket="$PELARIN_TEST_DB_SOCKET" --user=root)
# Room for the drug items' five million rows while they are written.
"${client[@]}" -e "SET GLOBAL innodb_buffer_pool_size = 1073741824;
                   CREATE DATABASE bench CHARACTER SET tis620;"
"${client[@]}" bench <"$root/tests/fixture/hosxp_schema.sql"
echo "filling the benchmark database (500,000 visits, 5,000,000 drug items)..."
start=$SECONDS
"${client[@]}" bench <"$root/bench/bench_data.sql" >/dev/null
echo "filled in $((SECONDS - start)) s"

export PELARIN_BENCH_DB=bench
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$build/benchdb/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
"$build/bench/bench_search" "$@"
