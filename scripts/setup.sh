#!/usr/bin/env bash
# Installs everything the build, the app and the tests need on Debian 12.
# Idempotent: a second run only checks what is already there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

DEBIAN_PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates curl xz-utils
  libgtk-4-dev libwebkitgtk-6.0-dev webkit2gtk-driver
  nlohmann-json3-dev libfmt-dev libsqlite3-dev sqlite3 libuchardet-dev libicu-dev
  libgumbo-dev libre2-dev libcurl4-openssl-dev libsecret-1-dev libsodium-dev minisign libarchive-dev
  zlib1g-dev libzstd-dev libgtest-dev libgmock-dev
  xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools xclip xdotool
  desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin
  python3 openssl time clang-format clang-tidy ccache
  python3-doc debian-reference-en
  libexpat1-dev libfreexl-dev libxlsxwriter-dev python3-openpyxl python3-xlwt
  fonts-noto-color-emoji
  # Tables in PostgreSQL databases: the client library, and the server (15) the tests start on a private port.
  libpq-dev postgresql postgresql-client
)

SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
missing=()
for p in "${DEBIAN_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing Debian packages: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# clang-tidy 22 (Debian 12's security updates carry it) leaves the system headers' declarations out of its
# checks, so a file costs a third of what clang-tidy 14 takes; the lint uses 14 where 22 cannot be had.
if ! dpkg-query -W -f='${Status}' clang-tidy-22 2>/dev/null | grep -q "install ok installed"; then
  if ! apt-cache show clang-tidy-22 >/dev/null 2>&1; then $SUDO apt-get update -qq || true; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang-tidy-22 >/dev/null ||
    echo "setup: clang-tidy-22 is not available here; the lint uses clang-tidy $(clang-tidy --version | grep -o '[0-9][0-9.]*' | head -1)"
fi

bash scripts/setup/duckdb.sh

# Front-end toolchain: a pinned Node.js under third_party/node (never the
# machine's), and the npm packages exactly as package-lock.json lists them.
bash scripts/setup/node.sh
if [ ! -d frontend/node_modules ] || [ frontend/package-lock.json -nt frontend/node_modules/.package-lock.json ]; then
  echo "setup: installing front-end packages"
  (cd frontend && ../third_party/node/bin/npm ci --no-audit --no-fund --loglevel=error)
fi
echo "setup: ready"
