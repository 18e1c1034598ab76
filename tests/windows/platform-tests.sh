#!/usr/bin/env bash
# The Win32 platform tests under Wine, run from a folder whose path is long (past MAX_PATH) and Thai.
# Usage: platform-tests.sh WINE-RUN PREFIX BUILD-FOLDER
set -euo pipefail
wine_run=$1 prefix=$2 build=$3

folder="$build/wine-run/โฟลเดอร์ ทดสอบ $(printf 'x%.0s' {1..150})/$(printf 'y%.0s' {1..150})"
rm -rf "$build/wine-run"
mkdir -p "$folder"
cp "$build/win_platform_tests.exe" "$folder/"
"$wine_run" "$prefix" "$folder/win_platform_tests.exe" "Z:${folder//\//\\}"
