#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need, skipping what is there.
set -euo pipefail
packages=(build-essential cmake qt6-base-dev libqt6sql6-mysql mariadb-server mariadb-client
          nlohmann-json3-dev libssl-dev ca-certificates)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
