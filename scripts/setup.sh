#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the test oracles need.
# Idempotent; needs root (CI runs as root). Skips apt when everything is present.
set -euo pipefail
PACKAGES=(
  cmake g++ make ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools
  libsqlite3-dev sqlite3
  libxlsxwriter-dev zlib1g-dev libminizip-dev
  libcurl4-openssl-dev
  libdxflib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-ezdxf python3-openpyxl
  xvfb xauth
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi
echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
