#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF -DTOLVANE_WERROR=OFF
cmake --build build --parallel --target tolvane
exec ./build/ui/tolvane "$@"
