#!/usr/bin/env bash
# Builds the program and starts it. Arguments are passed to the program (an optional logbook file).
#
# The program runs from the user's data folder, not from the build: its settings, logbooks, plans and
# archive copies live there and survive deleting build-run/ or the whole checkout. Before each start the
# files the build ships (language files, decompression tables, plug-ins, pictures) are brought up to
# date there; nothing else in that folder is touched.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
bash scripts/deps.sh

# A build folder of its own, with every option it relies on set, so that the test command's folders
# (warnings as errors, sanitizers) never leak into it, in whatever order the two commands run.
build=build-run
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELAGORDIN_BUILD_GUI=ON -DPELAGORDIN_BUILD_TESTS=OFF \
      -DPELAGORDIN_BUILD_BENCH=OFF -DPELAGORDIN_SANITIZE=OFF -DPELAGORDIN_FUZZ=OFF -DPELAGORDIN_WERROR=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target Pelagordin

home="${XDG_DATA_HOME:-$HOME/.local/share}/Pelagordin"
mkdir -p "$home"
shopt -s nullglob
for file in "$build"/bin/*.LNG "$build"/bin/Buehlmann.DCT "$build"/bin/KOMX*.DLL \
            "$build"/bin/splash.jpg "$build"/bin/about_*.jpg; do
  target="$home/$(basename "$file")"
  cmp -s "$file" "$target" && continue
  # Copied beside and renamed, so that a running program never sees half a file.
  cp "$file" "$target.new$$"
  mv -f "$target.new$$" "$target"
done

# A logbook named relative to where the command was typed is taken in that folder.
source scripts/logbook_names.sh
logbook_names "$here" "$@"
PELAGORDIN_HOME="$home" exec "$build/bin/Pelagordin" "${names[@]}"
