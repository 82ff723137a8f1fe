#!/usr/bin/env bash
# Writes the expected pictures of the golden-image tests anew from the current
# renders (after a deliberate change of a look), then lists them. Look at every
# refreshed picture before committing it.
#   scripts/refresh-expected.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target test_preview test_engine_gl
LUMEK_REFRESH_EXPECTED=1 "$build/bin/test_preview" --gtest_filter='Samples/GoldenSnapshotTest.*'
LUMEK_REFRESH_EXPECTED=1 "$build/bin/test_engine_gl" --gtest_filter='Looks/*'
git status --short -- tests/expected tests/engine/render/gl/expected
