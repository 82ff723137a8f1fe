#!/usr/bin/env bash
# The main command's work, after the build: write the sample content, export
# idle, wave and jump of a composed sample avatar at 512x512 every 40 ms into
# out/, and say where the frames are.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin/lumek-avatar
mkdir -p out
rm -f out/idle_*.png out/wave_*.png out/jump_*.png out/wave_.webp
"$bin" sample out/sample
# The request (examples/demo-export.json) reads the sample through --resources
# and writes its frames into out/; the result document goes to standard output.
"$bin" export examples/demo-export.json --resources out/sample
# The wave once more, as an animated WebP sticker: 512x512 with a 16-pixel
# margin at quality 75 (examples/demo-sticker.json).
"$bin" export examples/demo-sticker.json --resources out/sample
echo
echo "Frames (512x512, 40 ms apart):"
for name in idle wave jump; do
  frames=(out/${name}_[0-9]*.png)
  echo "  ${frames[0]} .. ${frames[-1]}  (${#frames[@]} files)"
done
echo "Sticker: out/wave_.webp ($(stat -c %s out/wave_.webp) bytes)"
