#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the test oracles need.
# Idempotent; needs root (CI runs as root). Skips apt when everything is present.
set -euo pipefail
PACKAGES=(
  cmake g++ make ninja-build pkg-config
  mold  # a faster linker; the build falls back to the compiler's default without it
  qt6-base-dev qt6-base-dev-tools libxcb1-dev
  libsqlite3-dev sqlite3
  libxlsxwriter-dev zlib1g-dev libminizip-dev
  libcurl4-openssl-dev openssl
  libdxflib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-ezdxf python3-openpyxl
  libreoffice-calc-nogui
  xvfb xauth
  openbox  # a window manager: tests of where windows open need frames and title bars
  locales
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
else
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so tests can prove numbers are written with a
# point whatever the user's locale says.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
