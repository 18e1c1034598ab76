#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine: packages, build, private MariaDB, ctest (with the Win32
# platform layer under Wine), then the same suite built with AddressSanitizer and UBSan, then every fuzz
# target for a bounded time. Arguments go to the first ctest run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
asan_build=${ASAN_BUILD_DIR:-$root/build-asan}
fuzz_build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=$(nproc)

step() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@"
    echo "== $name: $((SECONDS - start)) s"
}

"$root/scripts/install-deps.sh"

# shellcheck source=scripts/testdb.sh
source "$root/scripts/testdb.sh"
trap 'testdb_stop "$build/testdb"' EXIT

build_main() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELARIN_WERROR=ON -DPELARIN_WINE_TESTS=ON
    cmake --build "$build" -j"$jobs"
}

# Warnings are checked by the main build; the sanitizers' extra code only makes GCC's flow warnings noisy.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
build_asan() {
    cmake -S "$root" -B "$asan_build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 -g $sanitize" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
    cmake --build "$asan_build" -j"$jobs"
}

# Everything the fuzz targets link carries libFuzzer's coverage hooks and the sanitizers.
build_fuzz() {
    local flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"
    cmake -S "$root" -B "$fuzz_build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 -DPELARIN_FUZZ=ON \
        -DCMAKE_CXX_FLAGS="$flags -fno-sanitize-recover=undefined" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
    cmake --build "$fuzz_build" -j"$jobs" --target fuzzers
}

export QT_QPA_PLATFORM=offscreen
step "build" build_main
testdb_start "$build/testdb"
step "tests" ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"

step "sanitizer build" build_asan
# Reports go to files, so that a finding in a program a test starts (whose exit code the test may not look
# at) fails the run as well.
asan_tests() {
    local reports=$asan_build/sanitizer-reports status=0
    local asan=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1
    rm -rf "$reports"
    mkdir -p "$reports"
    ASAN_OPTIONS="$asan:log_path=$reports/asan" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan" \
        ctest --test-dir "$asan_build" --output-on-failure -j"$jobs" || status=$?
    if [ -n "$(ls -A "$reports")" ]; then
        cat "$reports"/*
        echo "the sanitizers reported the findings above" >&2
        return 1
    fi
    return $status
}
step "sanitizer tests" asan_tests
testdb_stop "$build/testdb"

step "fuzz build" build_fuzz
step "fuzzing" ctest --test-dir "$fuzz_build" --output-on-failure -j"$jobs" -L fuzz
