#!/usr/bin/env bash
# Screenshots of the message window's dialogs on device-sized Wine desktops: QVGA (240x320,
# 96 dpi) and VGA (480x640, 192 dpi). Usage: screenshots.sh HOME_DIR OUT_DIR BIN_DIR, where
# HOME_DIR holds MessagingDlgScreenshotApp.exe with its Skins and Smilies and BIN_DIR the shared
# DLLs. Writes OUT_DIR/<scene>-<size>.png.
set -euo pipefail
home=$(cd "$1" && pwd)
out=$2
bin=$(cd "$3" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
app_exe=MessagingDlgScreenshotApp.exe
scenes="picker picker-compact mws-history mws-editor mws-smilies mws-replies mws-controlling history-find"
source "$(dirname "${BASH_SOURCE[0]}")/../common/screenshots.sh"
zav_shot_use_prefix "$out/wineprefix-${app_exe%.exe}"

# shellcheck disable=SC2086
zav_shot_scenes "$out" "$bin" "$home/$app_exe" qvga 240 320 96 $scenes
# shellcheck disable=SC2086
zav_shot_scenes "$out" "$bin" "$home/$app_exe" vga 480 640 192 $scenes
