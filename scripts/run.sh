#!/usr/bin/env bash
# Sets up a fresh machine, builds the program with its local services and runs it: quorlocal starts ngircd
# and quorweb on loopback, then the program. Extra arguments go to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build/release" --target quorlocal
exec "$here/build/release/quorlocal" "$@"
