#!/usr/bin/env bash
# CI extras, both with clang and warnings as errors: the whole tree built,
# since clang warns where GCC doesn't (its tests ran under GCC already), and a
# short libFuzzer run over the Base64 decoder.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null; then
  echo "ci-extra: clang++ is missing; scripts/setup.sh installs it" >&2
  exit 1
fi

cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
  -DTOLVANE_TESTS=ON -DTOLVANE_BENCH=ON -DTOLVANE_WERROR=ON
cmake --build build-clang --parallel

build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTOLVANE_GUI=OFF -DTOLVANE_FUZZ=ON -DTOLVANE_WERROR=ON
cmake --build "$build" --target fuzz_base64

# A fresh corpus each run, seeded with a few well-formed and malformed texts.
corpus="$build/fuzz-corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
printf '' >"$corpus/empty"
printf 'Zm9vYmFy' >"$corpus/whole"
printf 'Zg==Zm8=' >"$corpus/pads"
printf '=A=A*\n\377Zm9' >"$corpus/odd"
head -c 340 /dev/zero | tr '\0' 'Q' >"$corpus/long"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/tests/fuzz/fuzz_base64" -max_total_time="${FUZZ_SECONDS:-45}" -max_len=1024 \
  -print_final_stats=1 -artifact_prefix="$build/" "$corpus"
