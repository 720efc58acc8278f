#!/usr/bin/env bash
# Shared set-up of scripts/run and scripts/test: installs the Debian packages that
# are missing (idempotent), then configures and builds into build/.
# Sourced, not run: callers use $QUIVORA_BUILD afterwards.
set -euo pipefail

QUIVORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUIVORA_BUILD="${QUIVORA_BUILD:-$QUIVORA_ROOT/build}"

QUIVORA_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  qtkeychain-qt6-dev libsqlite3-dev
  qt6-positioning-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  qt6-pdf-dev poppler-utils python3 openssl fonts-liberation libxml2-utils
)

# Packages of the list that dpkg does not report installed. The list holds real
# package names only (no virtual ones), so that on a machine already set up
# nothing here calls apt.
missing_packages() {
  local pkg
  for pkg in "${QUIVORA_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      echo "$pkg"
    fi
  done
}

install_missing_packages() {
  local missing=()
  mapfile -t missing < <(missing_packages)
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    # Every name must now resolve to an installed package; a virtual or wrong name
    # would make every later run install again.
    mapfile -t missing < <(missing_packages)
    if ((${#missing[@]})); then
      echo "Not installed after set-up (not a real package name?): ${missing[*]}" >&2
      exit 1
    fi
  fi
}

configure_and_build() {
  if [ ! -f "$QUIVORA_BUILD/build.ninja" ]; then
    cmake -S "$QUIVORA_ROOT" -B "$QUIVORA_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$QUIVORA_BUILD" --parallel "$(nproc)"
}

install_missing_packages
configure_and_build
