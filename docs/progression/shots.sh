#!/usr/bin/env bash
# The progression's screens: docs/progression/NAME.png, drawn offscreen at 1280x720 and stored at
# 960x540 in 256 colours. Usage: docs/progression/shots.sh [BINARY]
#  - start: the start screen after the day's claim, with the wait for the next reward;
#  - car6: the upgrade panel on the hypercar, its figures and each row's next step;
#  - daily: the daily reward's panel with today's claim open.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${1:-$here/../../build/release/redline}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
for screen in start car6 daily; do
  "$bin" --scene Empty --data-dir "$tmp/$screen" --seed 7 --clock "2026-06-01 10:00:00" \
    --script "$here/$screen.script" --screenshot "$tmp/$screen.png" >/dev/null 2>&1
  convert "$tmp/$screen.png" -resize 960x540 -colors 256 "PNG8:$here/$screen.png"
  echo "$here/$screen.png"
done
