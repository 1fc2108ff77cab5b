#!/usr/bin/env bash
# .ci/check-layers on small trees of planted includes: each row plants one include in one file and
# says whether the check refuses it (exit 1, naming FILE:LINE) or lets it pass (exit 0).
set -uo pipefail
check="$(cd "$(dirname "$0")/.." && pwd)/.ci/check-layers"

cases=(
    # file | the include | refused or kept
    'services/Wallet.cpp|#include "game/shell/GameData.h"|refused'
    'services/Wallet.cpp|#include <game/shell/GameData.h>|refused'
    'ads/Controller.cpp|#  include <hub/JAllCalls.h>|refused'
    'platform/core/log.cpp|#include <ads/JAds.h>|refused'
    'game/shell/Garage.cpp|#include <SDL.h>|refused'
    'game/shell/Garage.cpp|#include <platform/core/log.h>|kept'
    'game/shell/Garage.cpp|#include "services/Coins.h"|kept'
    'app/main.cpp|#include <content/Levels.h>|kept'
    'platform/core/window.cpp|#include <SDL.h>|kept'
    'services/Wallet.cpp|#include <string>|kept'
    'services/Wallet.cpp|#include <nlohmann/json.hpp>|kept'
    'services/Wallet.cpp|#include "Wallet.h"|kept'
)

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0
for row in "${cases[@]}"; do
    IFS='|' read -r file include want <<<"$row"
    rm -rf "${root:?}"/*
    mkdir -p "$root/$(dirname "$file")"
    printf '#pragma once\n%s\n' "$include" >"$root/$file"
    out=$("$check" "$root" 2>&1)
    rc=$?
    if [ "$want" = refused ]; then
        if [ "$rc" -ne 1 ] || [[ "$out" != *"$file:2: includes "* ]]; then
            echo "FAIL: $file: $include should be refused (exit $rc): $out"
            failed=1
        fi
    elif [ "$rc" -ne 0 ]; then
        echo "FAIL: $file: $include should pass (exit $rc): $out"
        failed=1
    fi
done
((failed)) || echo "check-layers: ${#cases[@]} planted includes judged as expected"
exit "$failed"
