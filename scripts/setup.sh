#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the editor need.
# Idempotent: when everything is installed it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqscintilla2-qt6-dev libx11-dev libxcb1-dev libxdamage-dev
  qt6-translations-l10n
  fonts-dejavu-core
  xvfb xauth openbox xdotool x11-utils imagemagick libsm-dev libice-dev
  dbus dbus-x11 at-spi2-core python3-pyatspi python3-gi gir1.2-atspi-2.0
  orca speech-dispatcher
  cups cups-client cups-bsd printer-driver-cups-pdf cups-filters poppler-utils
  dpkg-dev binutils gzip desktop-file-utils appstream lintian man-db groff-base hicolor-icon-theme
  x11-xserver-utils weston xwayland qt6-wayland
  acl attr e2fsprogs shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
