#!/usr/bin/env bash
# Installs what is missing, builds the debug programs with AddressSanitizer and UBSan, and runs every
# test headless; then builds the file readers' fuzz targets with clang and runs each briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/install-packages.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --preset dev -j"$(nproc)"

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DVORTANA_FUZZ=ON >/dev/null
cmake --build build/fuzz -j"$(nproc)"
ctest --test-dir build/fuzz -L fuzz --output-on-failure
