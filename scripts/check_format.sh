#!/usr/bin/env bash
# Checks that every .cpp and .h file of the code (src/, tests/, bench/, tables/, lang/ and the
# scripts' own programs) follows .clang-format; changes nothing. Lists the files that do not and
# fails when there is one. clang-format 14 is the version the format is checked with: another
# version may lay out the same code differently.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format-14}
command -v "$formatter" >/dev/null || { echo "check_format.sh: $formatter is not installed" >&2; exit 2; }
folders=(src tests bench tables lang scripts)
# A few clang-formats side by side, each given a batch of files: starting one per file would cost
# far more than the formatting. A batch names every place it would change as
# "FILE:LINE:COLUMN: error: code should be clang-formatted"; it prints the names of those files, or
# its own failure behind a '!'.
mapfile -t found < <(
  find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -type f -print0 |
    xargs -0 -r -n 40 -P "$(nproc)" sh -c '
      out=$("$0" --style=file --dry-run --Werror "$@" 2>&1 >/dev/null) && exit 0
      names=$(printf "%s\n" "$out" |
        sed -n "s/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p" | sort -u)
      if [ -n "$names" ]; then printf "%s\n" "$names"; else printf "%s\n" "$out" | sed "s/^/!/"; fi' "$formatter" |
    sort -u)
unformatted=()
failures=()
for line in ${found[@]+"${found[@]}"}; do
  if [[ $line == '!'* ]]; then failures+=("${line#!}"); else unformatted+=("$line"); fi
done
if [ ${#failures[@]} -gt 0 ]; then
  echo "check_format.sh: $formatter failed:" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 2
fi
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "These ${#unformatted[@]} files do not follow .clang-format (clang-format -i FILE lays one out):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "Every .cpp and .h file in ${folders[*]} follows .clang-format."
