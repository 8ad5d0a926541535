#!/usr/bin/env bash
# Start, library load of 5,000 foods and a set-menu calculation on a local PostgreSQL server beside a
# SQLite data folder, in the same run: starts a throw-away server (tools/pgtest.sh), fills its
# template database with the reference data and runs bench_server on it.
#
#   bench/server/run.sh BUILD_DIR [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-9}
# The server's socket lives in this folder: its path has to stay short.
dir=$(mktemp -d /tmp/vtpgb-XXXXXX)
trap 'sh "$root/tools/pgtest.sh" stop "$dir"' EXIT
export VORTANA_TEMPLATE_DIR="$build/bin/templates" LC_ALL=C.UTF-8
sh "$root/tools/pgtest.sh" start "$dir" "$build/bin/vortana"
echo "load before: $(uptime)"
"$build/bin/bench_server" "$(sh "$root/tools/pgtest.sh" conninfo "$dir")" "$rounds"
echo "load after: $(uptime)"
