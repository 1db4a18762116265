#!/usr/bin/env bash
# Screenshots of every options page on device-sized Wine desktops: QVGA (240x320, 96 dpi) and
# VGA (480x640, 192 dpi). Usage: screenshots.sh HOME_DIR OUT_DIR BIN_DIR, where HOME_DIR holds
# OptionsScreenshotApp.exe with its skins, packs and "Protos", and BIN_DIR the shared DLLs.
set -euo pipefail
home=$(cd "$1" && pwd)
out=$2
bin=$(cd "$3" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
scenes="options-general options-contactlist options-events options-alerts options-interface options-history
options-antispam options-hardware options-connection options-accounts options-antispam-end
options-ru-general options-ru-contactlist options-ru-events options-ru-alerts options-ru-interface options-ru-history
options-ru-antispam options-ru-hardware"
source "$(dirname "${BASH_SOURCE[0]}")/../common/screenshots.sh"
zav_shot_use_prefix "$out/wineprefix-options"

# shellcheck disable=SC2086
zav_shot_scenes "$out" "$bin" "$home/OptionsScreenshotApp.exe" qvga 240 320 96 $scenes
# shellcheck disable=SC2086
zav_shot_scenes "$out" "$bin" "$home/OptionsScreenshotApp.exe" vga 480 640 192 $scenes
