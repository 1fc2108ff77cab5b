#!/usr/bin/env bash
# The pictures of a race's moments: docs/race/PREFIX-MOMENT.png, drawn offscreen at 1280x720 and
# stored at 960x540 in 256 colours. Usage: docs/race/shots.sh PREFIX [BINARY]   (default build/release/redline)
# Level 4 (two AI cars) for the race itself; level 10 for the wreck, where fourth gear reaches the red.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
prefix="${1:?usage: shots.sh PREFIX [BINARY]}"
bin="${2:-$here/../../build/release/redline}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
for moment in start countdown midrace boost result saveme failed; do
  level=4
  case "$moment" in saveme|failed) level=10 ;; esac
  data="$tmp/$moment"
  printf 'store int Level %s\n' "$level" | "$bin" --headless --scene InGames --data-dir "$data" --script -
  "$bin" --scene InGames --data-dir "$data" --seed 7 --script "$here/$moment.script" --screenshot "$tmp/$moment.png"
  convert "$tmp/$moment.png" -resize 960x540 -colors 256 "PNG8:$here/$prefix-$moment.png"
  echo "$here/$prefix-$moment.png"
done
