#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ ! -x build/orvalen-lumora ]; then
    echo "The program's start-up is not built yet; the library and the tests are." >&2
    exit 0
fi
exec build/orvalen-lumora "$@"
