#!/usr/bin/env bash
# Screenshots of the status buttons bar on device-sized Wine desktops: QVGA (240x320, 96 dpi)
# and VGA (480x640, 192 dpi). Usage: screenshots.sh HOME_DIR OUT_DIR BIN_DIR, where HOME_DIR holds
# StatusBarShotApp.exe with its Protos and Skins and BIN_DIR the shared DLLs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../common/screenshots.sh"
zav_shot_device_sizes "$1" "$2" "$3" statusbar StatusBarShotApp.exe \
  statusbar-fit statusbar-overflow statusbar-scrolled
