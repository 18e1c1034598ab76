#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine: packages, build, private MariaDB, ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELARIN_WERROR=ON
cmake --build "$build" -j"$(nproc)"

# shellcheck source=scripts/testdb.sh
source "$root/scripts/testdb.sh"
trap 'testdb_stop "$build/testdb"' EXIT
testdb_start "$build/testdb"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
