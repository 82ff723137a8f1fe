/*
 * Copies bytes into and out of one growing vector at a shared position, so bytes just written can
 * be read back only after the position is moved back.
 */
#include "loader/MemoryStream.h"

#include <algorithm>

namespace LumekAvatar {

void MemoryStream::Write(std::span<const std::uint8_t> bytes) {
    const std::size_t end = _position + bytes.size();
    // With 10 bytes held and the position at 4, writing 3 ends at 7 and leaves the last 3 bytes in
    // place.
    if (end > _buffer.size()) _buffer.resize(end);
    std::copy(bytes.begin(), bytes.end(), _buffer.begin() + static_cast<std::ptrdiff_t>(_position));
    _position = end;
}

std::size_t MemoryStream::Read(std::span<std::uint8_t> destination) {
    if (_position >= _buffer.size()) return 0;
    const std::size_t count = std::min(destination.size(), _buffer.size() - _position);
    const auto from = _buffer.begin() + static_cast<std::ptrdiff_t>(_position);
    std::copy(from, from + static_cast<std::ptrdiff_t>(count), destination.begin());
    _position += count;
    return count;
}

}  // namespace LumekAvatar
