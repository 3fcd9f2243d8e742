#!/usr/bin/env bash
# guide-screenshots.sh [<build folder>]
# Remakes the user's guide's screenshots (docs/guide/images/) from the real
# windows: mra-render draws them offscreen, with the bundled sample analysed
# (売上高 explained by the others, 店舗 as the identifier). Run it after a
# window changes and commit the images with the change.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 "$build/bin/mra-render" "$out" "$build/bin/sample.csv" 1 5 >/dev/null 2>&1 ||
  { echo "guide-screenshots: mra-render failed" >&2; exit 1; }
mkdir -p "$root/docs/guide/images"
for name in main analysis-dialog results-overview results-samples results-plots; do
  cp "$out/$name.png" "$root/docs/guide/images/$name.png"
done
echo "guide-screenshots: docs/guide/images/ remade"
