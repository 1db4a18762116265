#!/usr/bin/env bash
# Screenshots of the contact-list control on device-sized Wine desktops: QVGA (240x320, 96 dpi)
# and VGA (480x640, 192 dpi). Usage: screenshots.sh HOME_DIR OUT_DIR BIN_DIR, where HOME_DIR holds
# CLScreenshotApp.exe and its Skins and BIN_DIR the shared DLLs. Writes OUT_DIR/<scene>-<size>.png.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../common/screenshots.sh"
zav_shot_device_sizes "$1" "$2" "$3" cllist CLScreenshotApp.exe \
  cl-groups cl-groups2 cl-simple cl-simple2 cl-menu
