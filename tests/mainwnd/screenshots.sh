#!/usr/bin/env bash
# Screenshots of the main window on device-sized Wine desktops: QVGA (240x320, 96 dpi) and VGA
# (480x640, 192 dpi). Usage: screenshots.sh HOME_DIR OUT_DIR BIN_DIR, where HOME_DIR holds
# MainWndScreenshotApp.exe with its Protos, Skins, Alerts and Smilies and BIN_DIR the shared DLLs.
set -euo pipefail
home=$(cd "$1" && pwd)
out=$2
bin=$(cd "$3" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../common/screenshots.sh"
zav_shot_use_prefix "$out/wineprefix-mainwnd"

scenes="main main-menu"
# shellcheck disable=SC2086
zav_shot_scenes "$out" "$bin" "$home/MainWndScreenshotApp.exe" qvga 240 320 96 $scenes
# shellcheck disable=SC2086
zav_shot_scenes "$out" "$bin" "$home/MainWndScreenshotApp.exe" vga 480 640 192 $scenes
