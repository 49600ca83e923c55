#!/usr/bin/env bash
# Fails when a source file is laid out otherwise than .clang-format says, and
# names the lines. Layouts differ between clang-format versions; the one of
# Debian 12 (14) is the one CI uses. To lay out a file as the check wants it:
#   clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
  echo "check-format: $format is missing; scripts/setup.sh test installs it" >&2
  exit 1
fi

find rtl digest engine ui tests bench \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 "$format" --dry-run -Werror
