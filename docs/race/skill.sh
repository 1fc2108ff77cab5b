#!/usr/bin/env bash
# The pictures of the shifting's feedback: docs/race/skill-MOMENT.png (the rev counter with the
# green window, a PERFECT cue, the shift report with its chart, the ghost beside the player, the
# time at the finish line against the best), drawn offscreen at 1280x720 and stored at 960x540 in
# 256 colours, on level 4 in the Pro handling. Usage: docs/race/skill.sh [BINARY]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${1:-$here/../../build/release/redline}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
for moment in revcounter perfect report ghost finish; do
  data="$tmp/$moment"
  printf 'store int Level 4\n' | "$bin" --headless --scene InGames --data-dir "$data" --script - >/dev/null
  case "$moment" in ghost|finish)  # against a recorded best run
    "$bin" --headless --scene InGames --data-dir "$data" --seed 7 --script "$here/skill-record.script" >/dev/null ;;
  esac
  "$bin" --scene InGames --data-dir "$data" --seed 7 --script "$here/skill-$moment.script" --screenshot "$tmp/$moment.png" >/dev/null
  convert "$tmp/$moment.png" -resize 960x540 -colors 256 "PNG8:$here/skill-$moment.png"
  echo "$here/skill-$moment.png"
done
