#!/usr/bin/env bash
# Builds the program and starts it. Arguments are passed to the program (an optional logbook file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPELAGORDIN_BUILD_TESTS=OFF -DPELAGORDIN_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target Pelagordin
exec build/bin/Pelagordin "$@"
