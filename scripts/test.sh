#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test
build=${BUILD_DIR:-build}
# Warnings stay warnings unless CMAKE_ARGS asks otherwise (CI does), also in a
# build folder that an earlier run configured.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=ON -DTOLVANE_BENCH=ON \
  -DTOLVANE_WERROR=OFF ${CMAKE_ARGS:-}
cmake --build "$build" --parallel
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
