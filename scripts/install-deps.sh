#!/usr/bin/env bash
# Installs the Debian packages the build, the tool and the tests need. Quick and
# silent when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config python3 clang libclang-rt-14-dev
    qtbase5-dev qtbase5-dev-tools qtdeclarative5-dev qtdeclarative5-dev-tools
    qtquickcontrols2-5-dev qtmultimedia5-dev libqt5multimedia5-plugins
    qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls
    qml-module-qtquick-controls2 qml-module-qtquick-dialogs qml-module-qtquick-layouts
    qml-module-qtquick-templates2 qml-module-qt-labs-folderlistmodel qml-module-qt-labs-settings
    qml-module-qtgraphicaleffects qml-module-qttest qml-module-qtmultimedia
    fonts-open-sans xvfb xauth x11-utils imagemagick edid-decode libx11-dev libxtst-dev
    prometheus ansible-core
    g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
