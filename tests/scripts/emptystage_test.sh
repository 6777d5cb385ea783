#!/usr/bin/env bash
# A test stage whose build folder holds no test must fail the test command: configure a project with
# testing enabled and no test in it, run the stage on it and expect a failure that says why.
set -uo pipefail
stage=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(empty NONE)\nenable_testing()\n' >"$work/src/CMakeLists.txt"
cmake -S "$work/src" -B "$work/build" >/dev/null || { echo "could not configure the empty project"; exit 1; }
output=$(bash "$stage" "$work/build" 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
  echo "a stage without tests passed:"
  echo "$output"
  exit 1
fi
grep -q "No tests were found" <<<"$output" || { echo "failed for another reason:"; echo "$output"; exit 1; }
echo "a stage without tests fails (exit $status)"
