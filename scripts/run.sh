#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
# Without a display Qt would abort with its own message; say plainly what is needed instead.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Orvalen Lumora needs a desktop session: run this from one, or start it under a virtual display with: xvfb-run -a ./scripts/run.sh" >&2
    exit 1
fi
exec build/orvalen-lumora "$@"
