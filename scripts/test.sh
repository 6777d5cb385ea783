#!/usr/bin/env bash
# Builds everything and runs every test, in three stages:
#   1. GCC: the full build and the full suite; then the program alone in the run command's release
#      configuration, with warnings as errors.
#   2. clang with AddressSanitizer and UndefinedBehaviorSanitizer: the full build again and the full
#      suite, GUI tests included, so every test proves both compilers and runs under the sanitizers.
#   3. clang: the fuzz targets, each a few seconds from its seeds.
# Before them, the code's layout is checked against .clang-format (scripts/check_format.sh) and its
# includes against what each file uses (scripts/check_includes.py).
# The first two treat a warning in src/ or tests/ as an error. Each stage sets every option it relies
# on, so a build folder configured otherwise before (by hand or by an older script) is put right; the
# run command builds in a folder of its own. A stage that finds no test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/check_format.sh
# Include what you use: no header of ours included for nothing, no forward declaration unused.
python3 scripts/check_includes.py
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELAGORDIN_BUILD_GUI=ON -DPELAGORDIN_BUILD_TESTS=ON \
      -DPELAGORDIN_BUILD_BENCH=ON -DPELAGORDIN_SANITIZE=OFF -DPELAGORDIN_FUZZ=OFF -DPELAGORDIN_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
bash scripts/test_stage.sh build -j"$jobs"

# The run command's configuration (a release build) must compile without a warning too: the
# program alone, with the run command's options and warnings as errors, in a folder of its own so
# that the run command's folder keeps its own options. ccache, where installed, makes it cheap.
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DPELAGORDIN_BUILD_GUI=ON -DPELAGORDIN_BUILD_TESTS=OFF \
      -DPELAGORDIN_BUILD_BENCH=OFF -DPELAGORDIN_SANITIZE=OFF -DPELAGORDIN_FUZZ=OFF -DPELAGORDIN_WERROR=ON \
      "${launcher[@]}" >/dev/null
cmake --build build-release -j"$jobs" --target Pelagordin

# clang 14 and its sanitizer and fuzzer runtime (libclang-rt-14-dev) are installed as a pair by
# deps.sh; a plain "clang" may be a newer one without its runtime. A folder configured with another
# compiler is configured afresh: CMake would otherwise drop the options given here with its cache.
clang_cc=clang-14
clang_cxx=clang++-14
clang_folder() {
  local cache="$1/CMakeCache.txt"
  if [ -f "$cache" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=\(.*/\)\?$clang_cxx\$" "$cache"; then
    rm -rf "$cache" "$1/CMakeFiles"
  fi
}

# A leak that belongs to Qt or fontconfig, not to us, would be listed with its reason in lsan.supp,
# by library, so that the list holds with a symbolizer or without. The symbolizer (llvm-14, from
# deps.sh) is named: only its versioned name is on the PATH.
symbolizer=/usr/bin/llvm-symbolizer-14
if [ -x "$symbolizer" ]; then export ASAN_SYMBOLIZER_PATH="$symbolizer"; fi
clang_folder build-clang
CC=$clang_cc CXX=$clang_cxx cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Debug -DPELAGORDIN_BUILD_GUI=ON \
      -DPELAGORDIN_BUILD_TESTS=ON -DPELAGORDIN_BUILD_BENCH=OFF -DPELAGORDIN_SANITIZE=ON -DPELAGORDIN_FUZZ=OFF \
      -DPELAGORDIN_WERROR=ON >/dev/null
cmake --build build-clang -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:strict_init_order=1 UBSAN_OPTIONS=print_stacktrace=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/sanitizers/lsan.supp":print_suppressions=0 \
  bash scripts/test_stage.sh build-clang -j"$jobs"

# Every reader of outside input has a fuzz target; each runs a few seconds from its seeds here.
clang_folder build-fuzz
CC=$clang_cc CXX=$clang_cxx cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELAGORDIN_BUILD_TESTS=ON \
      -DPELAGORDIN_BUILD_BENCH=OFF -DPELAGORDIN_FUZZ=ON -DPELAGORDIN_WERROR=OFF >/dev/null
cmake --build build-fuzz -j"$jobs"
bash scripts/test_stage.sh build-fuzz -j"$jobs"
