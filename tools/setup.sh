#!/usr/bin/env bash
# Installs the Debian packages Lexavo needs to build, run and test, when missing,
# then configures and builds the tree in ./build.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libzip-dev zlib1g-dev
  fonts-liberation fonts-freefont-ttf
  python3 python3-openpyxl python3-odf python3-docx libxml2-utils zip unzip
  libpcre2-dev desktop-file-utils xdg-utils shared-mime-info
  imagemagick libjxl-tools python3-pil
  mediainfo libimage-exiftool-perl
  libreoffice-calc-nogui libreoffice-writer-nogui python3-pandas
  rhash python3-crcmod python3-pycryptodome libcrypto++-dev
  ffmpeg flac
  xvfb xauth libxcb-cursor0 libxcb1-dev qt6-qpa-plugins xclip openbox
  openssl
  poppler-utils qpdf libarchive-zip-perl
  libssl-dev
  attr util-linux
  locales qt6-translations-l10n fonts-ipafont-gothic
  # word lists of ten languages: the dictionary text of the counting benchmarks
  wamerican wngerman wfrench wspanish witalian wpolish wukrainian wbulgarian wdutch wportuguese
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, for the tests that write files under one.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "de_DE.UTF-8 could not be made; the tests build it themselves"
fi

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
