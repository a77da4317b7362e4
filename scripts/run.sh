#!/usr/bin/env bash
# Sets up a fresh machine, builds the program and runs it. Extra arguments go to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build/release" --target Quorumatic
exec "$here/build/release/Quorumatic" "$@"
