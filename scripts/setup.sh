#!/usr/bin/env bash
# Installs the Debian packages the program needs (when run as root), then
# configures and builds it in ./build. Safe to run again: it installs only
# what is missing and rebuilds only what changed.
#
#   WITH_TEST_PACKAGES=1     also install what the tests use
#   WITH_DESKTOP_PACKAGES=1  also install what the running program opens its
#                            documents with (scripts/run.sh sets it)
#   VARDELIO_WERROR=ON       configure the build with warnings as errors (CI)
#   --packages            print the package list it would install, one a line, and stop
#   --install-only        install what is missing and stop, without building
#   --program-only        build only what the program needs to run (the program,
#                         the database maker, the program folder's files), not
#                         the tests and benchmarks
set -euo pipefail
# A CDPATH in the environment must not change where cd goes.
unset CDPATH
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  # Qt Charts' CMake package needs Qt OpenGL's, which qt6-base-dev only recommends.
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-translations-l10n libgl-dev
  # The help documents are shown in a window of the program's own.
  qt6-pdf-dev
  libsqlcipher-dev libsodium-dev libicu-dev libzip-dev zlib1g-dev libpugixml-dev libgsf-1-dev
  libcups2-dev libx11-dev
  # The backups' checksums are OpenSSL's (libcrypto).
  libssl-dev
  fonts-hosny-amiri fonts-noto-core fonts-liberation
)
if [ "${WITH_TEST_PACKAGES:-0}" = 1 ]; then
  # The tests build workbooks and read back the documents they produce; CI
  # fuzzes the spreadsheet readers with clang's libFuzzer.
  packages+=(libxlsxwriter-dev libreoffice-writer-nogui poppler-utils clang libclang-rt-14-dev)
  # The hundred test programs link far sooner with lld.
  packages+=(lld)
  # The tests read each document's kind from its content, as the desktop's
  # opener does (libmagic).
  packages+=(libmagic-dev)
  # The letter tests print through a CUPS server of their own.
  packages+=(cups cups-daemon cups-client)
  # An X display of its own for the start-up benchmark (xvfb-run).
  packages+=(xvfb xauth)
  # CI checks the sources' format (scripts/check-format.sh).
  packages+=(clang-format)
  # A test closes a window as its window manager does, through Qt's platform
  # interface, whose headers come with Qt's private ones.
  packages+=(qt6-base-private-dev)
  # The launcher the program folder's refresh puts in the desktop's menu is
  # checked with desktop-file-validate.
  packages+=(desktop-file-utils)
  # The version a build notes is checked in a git clone of the test's own.
  packages+=(git)
  # A restore cut off on a data folder on an NTFS or exFAT disk is tested on
  # disk images mounted through their FUSE drivers, as Debian mounts them.
  packages+=(ntfs-3g exfat-fuse exfatprogs fuse3)
fi
if [ "${WITH_DESKTOP_PACKAGES:-0}" = 1 ]; then
  # The word processor with its windows, speaking Arabic and checking Arabic
  # spelling, and the desktop's opener with the file-type tables it reads:
  # reports and letters are shown through them. It converts headless too, as
  # the tests need, and cannot be installed beside the build without windows:
  # with both sets asked for, it takes that build's place.
  kept=()
  for p in "${packages[@]}"; do
    [ "$p" = libreoffice-writer-nogui ] || kept+=("$p")
  done
  packages=("${kept[@]}" libreoffice-writer libreoffice-l10n-ar hunspell-ar xdg-utils
    desktop-file-utils file)
fi

if [ "${1:-}" = --packages ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

# What is installed, asked of dpkg once for the whole list: a question for
# each package is slow on a busy machine.
declare -A installedPackages
while IFS=$'\t' read -r name state; do
  [ "$state" = "install ok installed" ] && installedPackages[$name]=1
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${packages[@]}" libreoffice-writer 2>/dev/null)
installed() {
  [ -n "${installedPackages[$1]:-}" ]
}
missing=()
for p in "${packages[@]}"; do
  # The word processor with windows also converts headless, as the tests need;
  # the two builds cannot be installed together.
  if [ "$p" = libreoffice-writer-nogui ] && installed libreoffice-writer; then
    continue
  fi
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages; install them with:" >&2
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

if [ "${1:-}" = --install-only ]; then
  exit 0
fi

# One build at a time in this checkout: a second run (run.sh and test.sh
# side by side) waits for the first rather than writing the same files.
exec 9<scripts/setup.sh
if ! flock -n 9; then
  echo "Another build is running in this checkout; waiting for it to end." >&2
  flock 9
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  ${VARDELIO_WERROR:+-DVARDELIO_WERROR="$VARDELIO_WERROR"} >/dev/null
if [ "${1:-}" = --program-only ]; then
  cmake --build build -j"$(nproc)" --target program
else
  cmake --build build -j"$(nproc)"
fi
