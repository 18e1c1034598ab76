#!/usr/bin/env bash
# The Win32 platform tests under Wine: once from a folder whose path is Thai, holds blanks and is longer
# than MAX_PATH, once from a shorter Thai folder beside a stand-in Pelarin.exe for the shell start. The
# autostart entry is then also looked up with Wine's own reg.exe, in the 32-bit branch where a 32-bit
# launcher's entry lands.
# Usage: platform-tests.sh WINE-RUN PREFIX BUILD-FOLDER
set -euo pipefail
wine_run=$1 prefix=$2 build=$3

long="$build/wine-run/โฟลเดอร์ ทดสอบ $(printf 'x%.0s' {1..150})/$(printf 'y%.0s' {1..150})"
short="$build/wine-run/โปรแกรม ทดสอบ"
rm -rf "$build/wine-run"
mkdir -p "$long" "$short"
cp "$build/win_platform_tests.exe" "$long/"
cp "$build/win_platform_tests.exe" "$build/win_registry_tests.exe" "$short/"
cp "$build/win_started_child.exe" "$short/Pelarin.exe"

failed=0
"$wine_run" "$prefix" "$long/win_platform_tests.exe" "Z:${long//\//\\}" || failed=1
"$wine_run" "$prefix" "$short/win_platform_tests.exe" "Z:${short//\//\\}" --shell || failed=1
"$wine_run" "$prefix" "$short/win_registry_tests.exe" || failed=1

run='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Run'
expected='Halvery    REG_SZ    C:\Program Files (x86)\Quimbrel\Quimbrel.exe'
found=$("$wine_run" "$prefix" reg query "$run" /v Halvery | tr -d '\r' | sed -n 's/^ *//; /^Halvery/p')
if [ "$found" = "$expected" ]; then
    echo "reg query: $found"
else
    echo "FAIL reg query $run /v Halvery gave: $found" >&2
    failed=1
fi
exit $failed
