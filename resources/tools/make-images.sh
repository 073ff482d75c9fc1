#!/usr/bin/env bash
# Redraws resources/images/*.png: builds the small drawing program and runs it
# headless with the repository's Open Sans faces.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build-images}
cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build"
QT_QPA_PLATFORM=offscreen "$build/draw-images" "$here/../fonts/OpenSans" "$here/../images"
