#!/usr/bin/env bash
# Builds the Debian package of the release programs and checks it with lintian.
#   tools/package.sh            configure and build the release preset, then package it
#   tools/package.sh BUILD_DIR  package the programs of an existing build folder
# The package is written to BUILD_DIR/package/ (build/release/package/ by default); its name, size and
# files are printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ $# -ge 1 ]; then
    build=$(cd "$1" && pwd)
else
    tools/install-packages.sh
    cmake --preset release >/dev/null
    cmake --build --preset release -j"$(nproc)" --target VTKyo vortana VTFix VTInit vt_templates vt_package_files
    build=$root/build/release
fi
out=$build/package
rm -f "$out"/*.deb
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/*.deb)
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb"
fi
echo "$deb: $(du -h "$deb" | cut -f1) ($(stat -c %s "$deb") bytes), installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }'
