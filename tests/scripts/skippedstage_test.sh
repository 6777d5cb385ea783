#!/usr/bin/env bash
# The test stage as the README's user runs it, not as root: a test that needs root (a tmpfs of its
# own) runs there as the root of a user namespace where the machine gives one, and every test that
# did not run is named at the end with its reason. Run as root, the stage is run as nobody.
set -uo pipefail
stage=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/src"
cat >"$work/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(skipping NONE)
enable_testing()
# As GoogleTest says it: "file:line: Skipped", the reason, "[  SKIPPED ] name".
add_test(NAME Disk.NeedsRoot COMMAND sh -c [[
d=$(mktemp -d) && if mount -t tmpfs -o size=64k tmpfs "$d" 2>/dev/null; then umount "$d"; echo mounted;
else printf 'disk.cpp:9: Skipped\nno tmpfs can be mounted here: needs root\n[  SKIPPED ] Disk.NeedsRoot\n'; fi]])
add_test(NAME Shots.NoFolder COMMAND sh -c
         "printf 'shots.cpp:4: Skipped\\nPELAGORDIN_SHOTS names no folder\\n[  SKIPPED ] Shots.NoFolder\\n'")
add_test(NAME Plain.Passes COMMAND true)
set_tests_properties(Disk.NeedsRoot Shots.NoFolder PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
EOF
cmake -S "$work/src" -B "$work/build" >/dev/null || { echo "could not configure the project"; exit 1; }
chmod -R a+rwX "$work/build"

as_user=()
if [ "$(id -u)" -eq 0 ]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
output=$("${as_user[@]}" bash "$stage" "$work/build" 2>&1)
status=$?
fail=0
[ "$status" -eq 0 ] || { echo "the stage failed ($status)"; fail=1; }
grep -q "^  Shots.NoFolder: PELAGORDIN_SHOTS names no folder$" <<<"$output" ||
  { echo "the skipped test is not named with its reason"; fail=1; }
if "${as_user[@]}" unshare --user --map-root-user --mount true 2>/dev/null; then
  grep -q "Disk.NeedsRoot" <<<"$(sed -n '/^Tests that did not run/,$p' <<<"$output")" &&
    { echo "the test that needs root did not run in a user namespace"; fail=1; }
  grep -q "Disk.NeedsRoot .*Passed" <<<"$output" || { echo "the test that needs root did not pass"; fail=1; }
else
  grep -q "^  Disk.NeedsRoot: no tmpfs can be mounted here: needs root (this machine gives no user namespace" \
    <<<"$output" || { echo "the test that needs root is not named with the reason"; fail=1; }
fi
[ "$fail" -eq 0 ] || { echo "$output"; exit 1; }
echo "skipped tests are named with their reasons; a test that needs root runs in a user namespace"
