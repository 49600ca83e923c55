#!/usr/bin/env bash
# Builds the benchmarks in Release and times each operation against its peer.
# Extra arguments go to bench/ratios.py (--mib, --small-mib, --runs, --dir, --ops,
# --markdown).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BENCH=ON -DTOLVANE_TESTS=OFF -DTOLVANE_GUI=ON
cmake --build build-bench --parallel --target tolvane-measure tolvane-run tolvane-run-window tolvane_bench
python3 bench/ratios.py build-bench "$@"
