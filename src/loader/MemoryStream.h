#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace LumekAvatar {

// A growable byte buffer with one position shared by reading and writing.
// Writing at the position overwrites and extends the content; reading stops
// at its end.
class MemoryStream {
public:
    MemoryStream() = default;

    std::size_t Length() const { return _buffer.size(); }
    std::size_t Position() const { return _position; }
    // A position past the end is allowed; the next write fills the gap with
    // zero bytes.
    void SetPosition(std::size_t position) { _position = position; }

    void Write(std::span<const std::uint8_t> bytes);
    // Copies up to destination.size() bytes from the position on and
    // returns how many it copied.
    std::size_t Read(std::span<std::uint8_t> destination);

    // The whole content, whatever the position.
    const std::vector<std::uint8_t>& ToArray() const { return _buffer; }

private:
    std::vector<std::uint8_t> _buffer;
    std::size_t _position = 0;
};

}  // namespace LumekAvatar
