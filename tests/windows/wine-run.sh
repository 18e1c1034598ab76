#!/usr/bin/env bash
# Runs a Windows program under Wine in the test run's own prefix, as a Thai workstation (code page 874).
#   wine-run.sh PREFIX --fresh       makes a new, empty prefix (the first start of one takes seconds)
#   wine-run.sh PREFIX --stop        ends the prefix's Wine server
#   wine-run.sh PREFIX PROGRAM ARGS  runs the program (a Windows .exe, or one of Wine's own like "reg")
set -euo pipefail
prefix=$1; shift
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# No Mono or Gecko: a new prefix would otherwise ask for them.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=th_TH.UTF-8 LC_ALL=th_TH.UTF-8
case ${1:-} in
--fresh)
    [ ! -d "$prefix" ] || { "$wineserver" -k 2>/dev/null || true; rm -rf "$prefix"; }
    mkdir -p "$(dirname "$prefix")"
    "$wine" wineboot.exe --init >/dev/null 2>&1 || true
    "$wineserver" -w
    [ -f "$prefix/system.reg" ] || { echo "no Wine prefix was made in $prefix" >&2; exit 1; }
    ;;
--stop)
    "$wineserver" -k 2>/dev/null || true
    ;;
*)
    exec "$wine" "$@"
    ;;
esac
