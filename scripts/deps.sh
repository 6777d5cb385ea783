#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing, without
# the packages they merely recommend. What the tests use beyond the compilers and libraries is
# listed by name: the fonts they measure texts with, Xvfb with xauth (xvfb-run needs it, and xvfb
# only recommends it) for looking at the program under a virtual display, poppler-utils (pdftotext,
# pdftoppm) for the printouts, python3-aiosmtpd for the SMTP server of the mail tests, locales for
# the comma-decimal locale, tzdata for the time-zone tests, ccache, through which the test command's
# release build compiles, so that a removed build folder of unchanged sources is cheap again. clang is pinned to 14 together with its
# sanitizer and fuzzer runtime and with llvm-14, whose llvm-symbolizer turns the sanitizers' reports
# into function names and lines (clang-14 only recommends it), and clang-format to the version the
# layout is checked with.
set -euo pipefail
packages=(build-essential ccache cmake pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
          liblz4-dev zlib1g-dev libjpeg62-turbo-dev fonts-liberation2 fonts-dejavu-core xvfb xauth poppler-utils
          clang-14 libclang-rt-14-dev llvm-14 clang-format-14 qt6-translations-l10n locales python3-aiosmtpd tzdata)

# Runs a command as root: through sudo for a desktop user. sudo resets the environment, so the
# non-interactive front end of debconf is handed to apt through env, behind sudo.
as_root() {
  if [ "$(id -u)" -ne 0 ]; then sudo env DEBIAN_FRONTEND=noninteractive "$@"; else env DEBIAN_FRONTEND=noninteractive "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests of number formatting run under a locale whose decimal point is a comma.
if ! locale -a 2>/dev/null | grep -qix 'cs_CZ.utf8'; then
  echo "Generating the locale cs_CZ.UTF-8"
  as_root sed -i 's/^# *\(cs_CZ.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^cs_CZ.UTF-8 UTF-8' /etc/locale.gen || echo 'cs_CZ.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi
