#!/usr/bin/env bash
# Installs what is missing, builds the debug programs with AddressSanitizer and UBSan, and runs every
# test headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/install-packages.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --preset dev -j"$(nproc)"
