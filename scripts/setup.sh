#!/usr/bin/env bash
# Installs the Debian packages that are missing; safe to run again.
#   setup.sh        what building and running the program needs
#   setup.sh test   that, and the tools of the tests, sanitizers, fuzzing,
#                   benchmarks and the format check, with the X server and
#                   window manager of the desktop tests
set -euo pipefail

packages=(cmake ninja-build g++ qt6-base-dev qt6-tools-dev libqt6opengl6-dev libgl-dev libx11-dev libxcb1-dev)
case "${1:-run}" in
  run) ;;
  test)
    # marco reads the mouse settings of MATE's settings daemon, whose
    # schemas come with mate-settings-daemon-common.
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev clang-format
               xvfb xauth openbox xfwm4 fluxbox jwm marco mate-settings-daemon-common icewm fvwm xdotool wmctrl
               coreutils diffutils python3) ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
