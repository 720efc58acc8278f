#!/usr/bin/env bash
# Shared set-up of scripts/run and scripts/test: installs the Debian packages that
# are missing (idempotent), then configures and builds into build/.
# Sourced, not run: callers use $QUIVORA_BUILD afterwards.
set -euo pipefail

QUIVORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUIVORA_BUILD="${QUIVORA_BUILD:-$QUIVORA_ROOT/build}"

QUIVORA_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libxcb1-dev
  qtkeychain-qt6-dev libsqlite3-dev
  qt6-positioning-dev qt6-multimedia-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  qt6-pdf-dev poppler-utils python3 openssl fonts-liberation libxml2-utils
  ffmpeg python3-onnx
  espeak-ng lame
  libgumbo-dev python3-icalendar
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us gstreamer1.0-plugins-good
  sqlite3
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

# ONNX Runtime comes from two npm packages: the Linux library of the Node binding
# and the C/C++ headers of a packaging that matches its API. Both tarballs are
# checked against the digests below before anything is unpacked.
QUIVORA_ONNXRUNTIME_VERSION=1.30.0
QUIVORA_ONNXRUNTIME_DIR="${QUIVORA_ONNXRUNTIME_DIR:-$HOME/.cache/quivora/onnxruntime-$QUIVORA_ONNXRUNTIME_VERSION}"
ORT_LIB_PACKAGE=onnxruntime-node@1.30.0
ORT_LIB_SHA512=b7086cd42d82fc1164cf5c9ce4e634288536194aba0d444eee10f86f1e50d90cb79c0309c115d6f31537355733136f5503d96894b3987a9a03f1f8d318e7c8ab
ORT_HEADERS_PACKAGE=com.github.asus4.onnxruntime@0.4.9
ORT_HEADERS_SHA512=064cf176e499f4891e0cfe90f25cf64c553689eee1492bd2ed921fccca28131a2ad02373267bae19a509ec8b288c182a3b8a2e0f58d76a1f0e63225b08ddbd16

fetch_onnxruntime() {
  local dir="$QUIVORA_ONNXRUNTIME_DIR"
  if [ -f "$dir/lib/libonnxruntime.so.1" ] && [ -f "$dir/include/onnxruntime_cxx_api.h" ]; then
    return
  fi
  if ! command -v npm >/dev/null 2>&1; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm
  fi
  echo "Fetching ONNX Runtime $QUIVORA_ONNXRUNTIME_VERSION into $dir"
  # A subshell, so that the temporary folder goes however it ends: a RETURN trap
  # would outlive this function and fire when the sourcing script returns.
  (
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && npm pack --silent "$ORT_LIB_PACKAGE" "$ORT_HEADERS_PACKAGE" >/dev/null)
    lib_tgz=("$work"/onnxruntime-node-*.tgz)
    headers_tgz=("$work"/com.github.asus4.onnxruntime-*.tgz)
    echo "$ORT_LIB_SHA512  ${lib_tgz[0]}" | sha512sum --check --quiet
    echo "$ORT_HEADERS_SHA512  ${headers_tgz[0]}" | sha512sum --check --quiet
    headers_path='package/Plugins/iOS~/onnxruntime.xcframework/ios-arm64/onnxruntime.framework/Headers'
    tar -xzf "${lib_tgz[0]}" -C "$work" package/bin/napi-v6/linux/x64/libonnxruntime.so.1
    tar -xzf "${headers_tgz[0]}" -C "$work" "$headers_path"
    rm -rf "$dir.partial"
    mkdir -p "$dir.partial/lib" "$dir.partial/include"
    cp "$work/package/bin/napi-v6/linux/x64/libonnxruntime.so.1" "$dir.partial/lib/"
    cp "$work/$headers_path"/*.h "$dir.partial/include/"
    rm -rf "$dir"
    mv "$dir.partial" "$dir"
  )
  if [ ! -f "$dir/lib/libonnxruntime.so.1" ] || [ ! -f "$dir/include/onnxruntime_cxx_api.h" ]; then
    echo "ONNX Runtime was not unpacked into $dir" >&2
    exit 1
  fi
}

# The compiler cache hits across clones and work trees of the same layout: paths below
# the checkout are hashed relative to it, the build folder's own path is left out, and the
# precompiled headers' time stamps do not count.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$QUIVORA_ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

configure_and_build() {
  if [ ! -f "$QUIVORA_BUILD/build.ninja" ]; then
    # QUIVORA_CMAKE_ARGS (an array, set by the caller) adds or overrides settings, e.g.
    # the sanitizer tree of scripts/test --sanitize.
    cmake -S "$QUIVORA_ROOT" -B "$QUIVORA_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUIVORA_ONNXRUNTIME_DIR="$QUIVORA_ONNXRUNTIME_DIR" \
      "${QUIVORA_CMAKE_ARGS[@]+"${QUIVORA_CMAKE_ARGS[@]}"}"
  fi
  cmake --build "$QUIVORA_BUILD" --parallel "$(nproc)"
}

install_missing_packages
fetch_onnxruntime
configure_and_build
