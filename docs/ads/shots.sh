#!/usr/bin/env bash
# The mediation debugger's screens for the README: docs/ads/NAME.png, drawn offscreen at 1280x720
# (kept at that size, in 256 colours, so that the overlay's lines stay readable).
#   garage.png  the overlay over the garage: three networks ready, a rewarded video watched
#   race.png    over a won race's result with Google absent: levelCom showed nothing, and why
#   test.png    test mode for Unity: the request it routed and the TEST mark
# Usage: docs/ads/shots.sh [BINARY]   (race.png waits two minutes of play for the interval)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${1:-$here/../../build/release/redline}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
shot() {
  local name="$1"; shift
  "$bin" --scene InGames --data-dir "$tmp/$name" --seed 7 --clock "2026-06-01 10:00:00" \
    --script "$here/$name.script" --screenshot "$tmp/$name.png" "$@" >/dev/null 2>&1
  convert "$tmp/$name.png" -colors 256 "PNG8:$here/$name.png"
  echo "$here/$name.png"
}
shot garage
shot race --ads-sandbox google.absent
shot test --ads-test unity
