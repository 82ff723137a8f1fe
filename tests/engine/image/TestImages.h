#pragma once

#include "engine/image/Image.h"
#include "support/LibpngReader.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Picture fixtures for the codec tests: procedural RGBA images, PNG files
// written and read by libpng, and a look inside a PNG's pixel stream.
namespace Lumek::Testing {

enum class Pattern {
    Noise,       // independent random bytes, alpha included
    Gradient,    // smooth ramps in x and y, opaque
    ShadedDisc,  // a lit, textured disc with a soft edge on a transparent background
    Bands,       // horizontal bands of flat colour, repeated rows and noise
};

std::string PatternName(Pattern pattern);
Image MakeImage(int width, int height, Pattern pattern, unsigned seed = 1);

// A PNG in any of its stored layouts, written with libpng exactly as given.
struct PngFixture {
    int width = 0;
    int height = 0;
    int colorType = 0;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> rows;  // packed rows as stored, 16-bit samples big-endian
    std::vector<std::uint8_t> palette;  // RGB triples
    std::vector<std::uint8_t> paletteAlpha;  // written as a tRNS chunk when not empty
};
std::vector<std::uint8_t> WritePngWithLibpng(const PngFixture& fixture);

// The chunk types of a PNG file in order.
std::vector<std::string> ChunkTypes(std::span<const std::uint8_t> png);

// The filtered rows (each a filter type byte, then the row) of a non-interlaced
// RGBA PNG of the image's size, read back by inflating its IDAT data.
std::vector<std::uint8_t> FilteredRows(std::span<const std::uint8_t> png, const Image& image);

// A PNG chunk: length, type, data and CRC.
std::vector<std::uint8_t> PngChunk(const std::string& type, const std::vector<std::uint8_t>& data);

} // namespace Lumek::Testing
