#!/usr/bin/env bash
# Screenshots of the real program in Russian on device-sized Wine desktops: QVGA (240x320,
# 96 dpi) and VGA (480x640, 192 dpi). Usage: program-shots.sh HOME_DIR OUT_DIR BIN_DIR, where
# HOME_DIR holds LangProgramShotApp.exe with its Langs, Protos and Skins and BIN_DIR the shared DLLs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../common/screenshots.sh"
zav_shot_device_sizes "$1" "$2" "$3" langprogram LangProgramShotApp.exe \
  ru-main ru-main-menu ru-uvo-status ru-xmpp-status ru-opt-general ru-opt-contactlist ru-opt-events \
  ru-opt-alerts ru-opt-interface ru-opt-history ru-opt-antispam ru-opt-hardware ru-opt-connection ru-opt-accounts
