#!/usr/bin/env bash
# The main screens for the README: docs/screens/NAME.png, drawn offscreen at 1280x720 on a fresh
# profile and stored at 960x540 in 256 colours; the garage also at 560x700 (as it is) and 1920x1080.
# The quit screen's exit page comes from redline-devserver serving promo/.
# Usage: docs/screens/shots.sh [BINARY]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${1:-$here/../../build/release/redline}"
server="$(dirname "$bin")/redline-devserver"
tmp="$(mktemp -d)"
trap 'kill "${server_pid:-}" 2>/dev/null || true; rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen no_proxy=127.0.0.1
"$server" --root "$here/promo" --port 0 >"$tmp/server.out" 2>/dev/null &
server_pid=$!
for _ in $(seq 50); do [ -s "$tmp/server.out" ] && break; sleep 0.1; done
port="$(head -1 "$tmp/server.out")"
shoot() {  # NAME SCRIPT SIZE [OPTIONS...]
  local name="$1" script="$2" size="$3" scene=InGames
  shift 3
  case "$name" in splash|consent) scene=Splash ;; esac
  "$bin" --scene "$scene" --data-dir "$tmp/$name" --seed 7 --clock "2026-06-01 10:00:00" --window-size "$size" \
    --script "$here/$script.script" --screenshot "$tmp/$name.png" "$@" >/dev/null 2>&1
}
for screen in splash consent garage cars result services share channel board testad banner missedshift; do
  shoot "$screen" "$screen" 1280x720
  convert "$tmp/$screen.png" -resize 960x540 -colors 256 "PNG8:$here/$screen.png"
  echo "$here/$screen.png"
done
shoot quit quit 1280x720 --set-deploy "xmlUrlAndroid=http://127.0.0.1:$port/config" \
  --set-deploy "imagePathUrl=http://127.0.0.1:$port/"
convert "$tmp/quit.png" -resize 960x540 -colors 256 "PNG8:$here/quit.png"
echo "$here/quit.png"
shoot garage-560x700 sizes 560x700
convert "$tmp/garage-560x700.png" -colors 256 "PNG8:$here/garage-560x700.png"
shoot garage-1920x1080 sizes 1920x1080
convert "$tmp/garage-1920x1080.png" -resize 960x540 -colors 256 "PNG8:$here/garage-1920x1080.png"
echo "$here/garage-560x700.png $here/garage-1920x1080.png"
