#!/usr/bin/env bash
# The main job on the built-in sample content: a scripted host session.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin/lumek-avatar
mkdir -p out
"$bin" sample out/sample
"$bin" run < examples/session.txt
