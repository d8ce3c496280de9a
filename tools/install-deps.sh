#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quiet and quick
# when everything is already there, so every command may call it first.
set -euo pipefail
# firebird3.0-server gives the tests of several users the server binary they
# start on 127.0.0.1 and a port of their own; where its package starts the
# system's service as well, the tests leave that service alone.
# xvfb and openbox give the road test of the installed program a virtual
# display of its own with a window manager; poppler-utils reads its PDFs;
# xdotool drives the window of Ursik, the separate program Kelvane starts.
# qt6-translations-l10n gives Qt's own buttons and dialogs their Portuguese.

packages=(
  build-essential g++ cmake ninja-build ccache pkg-config
  firebird3.0-server-core firebird3.0-server libfbclient2 firebird-dev firebird3.0-utils
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-translations-l10n
  libxml2-dev libxmlsec1-dev libxmlsec1-openssl libssl-dev
  libcurl4-openssl-dev zlib1g-dev libjpeg-dev
  libgtest-dev googletest
  poppler-utils
  xvfb openbox xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Instalando pacotes que faltam: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
