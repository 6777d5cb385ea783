#!/usr/bin/env bash
# Runs the tests of one build folder: test_stage.sh BUILD_FOLDER [ctest options...]
# A folder that holds no test fails the stage: a build configured without its tests must never pass
# as if it had run them.
set -euo pipefail
folder=$1
shift
ctest --test-dir "$folder" --no-tests=error --output-on-failure "$@"
