#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need, and any named as arguments,
# skipping what is there.
set -euo pipefail
packages=("$@"
          build-essential cmake qt6-base-dev libqt6sql6-mysql mariadb-server mariadb-client
          nlohmann-json3-dev libssl-dev ca-certificates
          # The Win32 side of the platform layer, cross-built and run under Wine with a Thai locale.
          g++-mingw-w64-x86-64 wine64 locales
          # The sanitizer runtimes and libFuzzer.
          clang-14 libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Wine takes its ANSI code page from the locale: Thai gives windows-874, as on the workstations.
if ! locale -a 2>/dev/null | grep -qx 'th_TH.utf8'; then
    echo "generating the th_TH.UTF-8 locale"
    $sudo localedef -i th_TH -f UTF-8 th_TH.UTF-8
fi
