#!/usr/bin/env bash
# Runs the tests of one build folder: test_stage.sh BUILD_FOLDER [ctest options...]
# A folder that holds no test fails the stage: a build configured without its tests must never pass
# as if it had run them.
#
# Every test that did not run is named at the end with its reason. A test that needs root (a small
# disk of its own to fill, a PID namespace: it skips with a reason that ends "needs root") is run
# again for a user who is not root, as the root of a user namespace of its own, where the machine
# allows one; where it does not, the list says so.
set -uo pipefail
folder=$1
shift
scripts=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
ctest --test-dir "$folder" --no-tests=error --output-on-failure --output-junit "$work/all.xml" "$@" || status=$?
[ -s "$work/all.xml" ] || exit "$status"
python3 "$scripts/skipped_tests.py" "$work/all.xml" >"$work/skipped" || exit 1

needs_root() { awk -F '\t' '$2 ~ /needs root$/ { print $1 }' "$1"; }
mapfile -t rooted < <(needs_root "$work/skipped")
if [ ${#rooted[@]} -gt 0 ] && [ "$(id -u)" -ne 0 ]; then
  if why=$(unshare --user --map-root-user --mount true 2>&1); then
    echo
    echo "Running as the root of a user namespace the tests that need root: ${rooted[*]}"
    pattern=$(printf '%s\n' "${rooted[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd '|')
    # The options given come first, so that the selection here has the last word.
    unshare --user --map-root-user --mount \
      ctest --test-dir "$folder" "$@" --output-on-failure --output-junit "$work/rooted.xml" -R "^($pattern)\$" ||
      status=$?
    # What still did not run there replaces the first run's entries of these tests.
    awk -F '\t' '$2 !~ /needs root$/' "$work/skipped" >"$work/left"
    if [ -s "$work/rooted.xml" ]; then
      python3 "$scripts/skipped_tests.py" "$work/rooted.xml" >>"$work/left" || exit 1
    else
      needs_root "$work/skipped" | sed 's/$/\tthe user namespace ran no test/' >>"$work/left"
    fi
    mv "$work/left" "$work/skipped"
  else
    awk -F '\t' -v why="${why:-unshare failed}" \
      '{ if ($2 ~ /needs root$/) $0 = $0 " (this machine gives no user namespace: " why ")"; print }' \
      "$work/skipped" >"$work/left"
    mv "$work/left" "$work/skipped"
  fi
fi

if [ -s "$work/skipped" ]; then
  echo
  echo "Tests that did not run in $folder, and why:"
  while IFS=$'\t' read -r name reason; do
    echo "  $name: $reason"
  done <"$work/skipped"
fi
exit "$status"
