#!/usr/bin/env bash
# The clang tree of CI, warnings as errors: everything built (windows, tests,
# benchmarks and the fuzz target), since clang warns where GCC doesn't; the
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, the desktop
# tests under one window manager only (the plain build ran them under every
# one, and the managers differ in where windows go, not in memory); then a
# short libFuzzer run over the Base64 decoder.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null; then
  echo "ci-extra: clang++ is missing; scripts/setup.sh installs it" >&2
  exit 1
fi

build=build-sanitize
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTOLVANE_TESTS=ON -DTOLVANE_BENCH=ON -DTOLVANE_FUZZ=ON -DTOLVANE_SANITIZE=ON -DTOLVANE_WERROR=ON \
  -DTOLVANE_DESKTOP_MANAGERS=openbox
cmake --build "$build" --parallel

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600

# A fresh corpus each run, seeded with a few well-formed and malformed texts.
corpus="$build/fuzz-corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
printf '' >"$corpus/empty"
printf 'Zm9vYmFy' >"$corpus/whole"
printf 'Zg==Zm8=' >"$corpus/pads"
printf '=A=A*\n\377Zm9' >"$corpus/odd"
head -c 340 /dev/zero | tr '\0' 'Q' >"$corpus/long"

"$build/tests/fuzz/fuzz_base64" -max_total_time="${FUZZ_SECONDS:-45}" -max_len=1024 \
  -print_final_stats=1 -artifact_prefix="$build/" "$corpus"
