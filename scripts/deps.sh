#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# clang is pinned to 14 together with its sanitizer and fuzzer runtime, and clang-format to the
# version the layout is checked with.
set -euo pipefail
packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
          liblz4-dev zlib1g-dev libjpeg62-turbo-dev fonts-liberation2 fonts-dejavu-core xvfb poppler-utils
          clang-14 libclang-rt-14-dev clang-format-14 qt6-translations-l10n locales python3-aiosmtpd tzdata)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

# The tests of number formatting run under a locale whose decimal point is a comma.
if ! locale -a 2>/dev/null | grep -qix 'cs_CZ.utf8'; then
  echo "Generating the locale cs_CZ.UTF-8"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd sed -i 's/^# *\(cs_CZ.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^cs_CZ.UTF-8 UTF-8' /etc/locale.gen || echo 'cs_CZ.UTF-8 UTF-8' | $sudo_cmd tee -a /etc/locale.gen >/dev/null
  $sudo_cmd locale-gen >/dev/null
fi
