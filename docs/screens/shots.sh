#!/usr/bin/env bash
# The main screens for the README: docs/screens/NAME.png, drawn offscreen at 1280x720 on a fresh
# profile and stored at 960x540 in 256 colours. Usage: docs/screens/shots.sh [BINARY]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${1:-$here/../../build/release/redline}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
for screen in splash consent garage cars result services share channel; do
  scene=InGames
  case "$screen" in splash|consent) scene=Splash ;; esac
  "$bin" --scene "$scene" --data-dir "$tmp/$screen" --seed 7 --clock "2026-06-01 10:00:00" \
    --script "$here/$screen.script" --screenshot "$tmp/$screen.png" >/dev/null 2>&1
  convert "$tmp/$screen.png" -resize 960x540 -colors 256 "PNG8:$here/$screen.png"
  echo "$here/$screen.png"
done
