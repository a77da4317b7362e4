#!/usr/bin/env bash
# Sets up a fresh machine, builds everything with the sanitizers and runs every test with CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$here" -B "$here/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON -DQUOR_WERROR=$werror >/dev/null
cmake --build "$here/build/test"
cd "$here/build/test"
ctest --output-on-failure -j2 --timeout 300
