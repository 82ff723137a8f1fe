#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Lumek {

// Filters the rows of an 8-bit RGBA picture for PNG compression. Each row gets
// the filter among None, Sub, Up, Average and Paeth whose output has the
// smallest sum of absolute values (bytes read as signed), the usual heuristic
// for deflate; on a tie the earlier filter in that order wins. Holds the
// candidate rows as scratch, so one object serves a whole picture.
class PngRowFilter {
public:
    // Writes the filter type byte and the filtered row to out, which holds
    // row.size() + 1 bytes. previous is the row above, all zeros for the first
    // row, and has row.size() bytes.
    void Filter(std::span<const std::uint8_t> row, std::span<const std::uint8_t> previous,
                std::span<std::uint8_t> out);

private:
    // Output of Sub, Up, Average and Paeth for the current row.
    std::array<std::vector<std::uint8_t>, 4> _candidates;
};

} // namespace Lumek
