#!/usr/bin/env bash
# Checks that every .cpp and .h file in src/ and tests/ follows .clang-format; changes nothing.
# Lists the files that do not and fails when there is one. clang-format 14 is the version the
# format is checked with: another version may lay out the same code differently.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format-14}
command -v "$formatter" >/dev/null || { echo "check_format.sh: $formatter is not installed" >&2; exit 2; }
# One clang-format per file, side by side; each prints the name of a file it would change.
mapfile -t unformatted < <(
  find src tests \( -name '*.cpp' -o -name '*.h' \) -type f -print0 |
    xargs -0 -r -n 1 -P "$(nproc)" sh -c '"$0" --style=file --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' "$formatter" |
    sort)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "These ${#unformatted[@]} files do not follow .clang-format (clang-format -i FILE lays one out):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "Every .cpp and .h file in src/ and tests/ follows .clang-format."
