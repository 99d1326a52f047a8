#!/usr/bin/env bash
# Installs the Debian packages Lexavo needs, when missing, then configures and builds the tree
# in ${BUILD_DIR:-build}.
#   bash tools/setup.sh           everything: the program, its tests with their outside judges,
#                                 and the benchmarks (what tools/test.sh needs)
#   bash tools/setup.sh program   only what the program needs to build and to run, and only the
#                                 program (what tools/run.sh needs)
# As an ordinary user, the packages are installed through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

MODE=${1:-all}
case "$MODE" in
  all|program) ;;
  *) echo "usage: bash tools/setup.sh [program]" >&2; exit 2 ;;
esac

# The program: compiler and build tools, Qt and the libraries it links, Qt's platform plugins
# and translations, the desktop tools it calls (xdg-mime, xdg-open, update-desktop-database),
# and fonts that draw every interface language and every built-in list: DejaVu (Latin, Greek,
# Cyrillic, Arabic, Hebrew, Georgian), Liberation (the memo's monospace font), IPA Gothic (the
# Japanese interface's font: Han characters in their Japanese forms), WenQuanYi Micro Hei (the
# Chinese interface's font, and Korean) and Lohit Devanagari (Hindi). The interface takes the
# font of its language ahead of the others, so that no caption mixes two fonts' forms.
PROGRAM_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev libzip-dev zlib1g-dev libssl-dev
  qt6-qpa-plugins qt6-translations-l10n
  xdg-utils desktop-file-utils shared-mime-info
  fonts-dejavu-core fonts-liberation fonts-ipafont-gothic fonts-wqy-microhei fonts-lohit-deva
)

# The tests and benchmarks besides: their libraries, the outside judges, a real X server
# with a window manager, and the word lists of ten languages (the dictionary text of the
# counting benchmarks).
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libpcre2-dev libcrypto++-dev libxcb1-dev
  fonts-freefont-ttf
  python3 python3-openpyxl python3-odf python3-docx libxml2-utils zip unzip
  imagemagick libjxl-tools python3-pil
  mediainfo libimage-exiftool-perl
  libreoffice-calc-nogui libreoffice-writer-nogui python3-pandas
  rhash python3-crcmod python3-pycryptodome
  ffmpeg flac
  xvfb xauth libxcb-cursor0 xclip openbox
  xdotool
  openssl
  poppler-utils qpdf libarchive-zip-perl python3-pikepdf python3-pypdf
  attr util-linux
  locales
  wamerican wngerman wfrench wspanish witalian wpolish wukrainian wbulgarian wdutch wportuguese
)

# Runs a command as root: directly when we are root, through sudo otherwise.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

packages=("${PROGRAM_PACKAGES[@]}")
[ "$MODE" = all ] && packages+=("${TEST_PACKAGES[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${BUILD_DIR:-build}
if [ "$MODE" = program ]; then
  # A new build tree leaves out the tests and benchmarks (their libraries need not be
  # installed); a tree the test command made keeps its configuration.
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DLEXAVO_BUILD_TESTS=OFF -DLEXAVO_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target lexavo
  exit 0
fi

# A locale with a decimal comma, for the tests that write files under one.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "de_DE.UTF-8 could not be made; the tests build it themselves"
fi

# The tests and benchmarks are built here even in a tree the run command configured.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLEXAVO_BUILD_TESTS=ON -DLEXAVO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
