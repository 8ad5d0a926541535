#!/usr/bin/env bash
# Installs what is missing, builds the release programs, creates the default data folder when there is
# none, and starts the window program on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/install-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
# Creates the per-user default data folder from the templates; an existing one is left as it is.
build/release/bin/vortana init
exec build/release/bin/VTKyo
