#!/usr/bin/env bash
# Screenshots of the alerts and colours editors and the Connection and Accounts pages on
# QVGA and VGA device desktops. Usage: screenshots.sh HOME_DIR OUT_DIR BIN_DIR, where HOME_DIR
# holds OptEditScreenshotApp.exe with its Skins, Alerts and Protos.
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
ZAV_SHOT_APP=OptEditScreenshotApp.exe \
ZAV_SHOT_SCENES="alerts alerts-menu alert-settings colors colors-menu connection accounts accounts-add
ru-alerts ru-alerts-menu ru-alert-settings ru-colors ru-colors-menu ru-connection ru-accounts ru-accounts-add" \
  exec bash "$here/../dialogs/screenshots.sh" "$@"
