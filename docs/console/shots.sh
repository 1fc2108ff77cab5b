#!/usr/bin/env bash
# Draws docs/console/dashboards.png: a dev server on SQLite filled by the load test (100,000 events
# of 100 simulated players), its dashboards page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/release
work=$(mktemp -d)
"$bin/redline-devserver" --root "$work" --port 0 >"$work/port" 2>/dev/null &
server=$!
trap 'kill $server; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -1 "$work/port")
"$bin/redline-eventload" --url "http://127.0.0.1:$port/events" --players 100 --events 100000
chromium --headless=new --no-sandbox --disable-gpu --hide-scrollbars --window-size=1400,2650 \
  --virtual-time-budget=10000 --screenshot=docs/console/dashboards.png "http://127.0.0.1:$port/dashboards" 2>/dev/null
