#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
ensure_packages "${MRA_BUILD_PACKAGES[@]}" "${MRA_RUN_PACKAGES[@]}"

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"

program=build/bin/mra
if [ ! -x "$program" ]; then
  echo "The desktop program has not been built yet; the command line is build/bin/mra-cli." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No desktop found: starting the program under Xvfb." >&2
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$program" "$@"
fi
exec "$program" "$@"
