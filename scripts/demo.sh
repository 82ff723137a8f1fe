#!/usr/bin/env bash
# The main command's work, after the build: write the sample content, export
# idle, wave and jump of a composed sample avatar at 512x512 every 40 ms into
# out/, and say where the frames are.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin/lumek-avatar
mkdir -p out
rm -f out/idle_*.png out/wave_*.png out/jump_*.png
"$bin" sample out/sample
# The request (examples/demo-export.json) reads the sample through --resources
# and writes its frames into out/; the result document goes to standard output.
"$bin" export examples/demo-export.json --resources out/sample
echo
echo "Frames (512x512, 40 ms apart):"
for name in idle wave jump; do
  frames=(out/${name}_*.png)
  echo "  ${frames[0]} .. ${frames[-1]}  (${#frames[@]} files)"
done
