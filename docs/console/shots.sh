#!/usr/bin/env bash
# Draws docs/console/dashboards.png: the maker's console filled by the load test (100,000 events of
# 100 simulated players sent to its POST /events), its Dashboards tab in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/release
work=$(mktemp -d)
"$bin/redline-console" --data "$work" --port 0 >"$work/out" 2>/dev/null &
server=$!
trap 'kill $server; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q "listening on" "$work/out" && break; sleep 0.1; done
port=$(grep -o "127.0.0.1:[0-9]*" "$work/out" | head -1 | cut -d: -f2)
"$bin/redline-eventload" --url "http://127.0.0.1:$port/events" --players 100 --events 100000
chromium --headless=new --no-sandbox --disable-gpu --hide-scrollbars --window-size=1400,2900 \
  --virtual-time-budget=10000 --screenshot=docs/console/dashboards.png "http://127.0.0.1:$port/#dashboards" 2>/dev/null
