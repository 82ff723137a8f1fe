#include "engine/image/PngRowFilter.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Lumek {

namespace {

constexpr std::size_t BytesPerPixel = 4;

inline std::uint32_t Magnitude(std::uint8_t value)
{
    const int signedValue = static_cast<std::int8_t>(value);
    return static_cast<std::uint32_t>(signedValue < 0 ? -signedValue : signedValue);
}

std::uint32_t Cost(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += Magnitude(data[i]);
    return sum;
}

// Applies one filter given as its predictor of a byte from the byte to its
// left (a), above (b) and above-left (c), which are zero outside the picture.
// Returns the cost of the output.
template <typename Predictor>
std::uint32_t Apply(const std::uint8_t* row, const std::uint8_t* previous, std::size_t size, std::uint8_t* out,
                    Predictor predict)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < BytesPerPixel && i < size; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - predict(0, previous[i], 0));
        sum += Magnitude(out[i]);
    }
    for (std::size_t i = BytesPerPixel; i < size; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - predict(row[i - BytesPerPixel], previous[i], previous[i - BytesPerPixel]));
        sum += Magnitude(out[i]);
    }
    return sum;
}

int PredictPaeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

} // namespace

void PngRowFilter::Filter(std::span<const std::uint8_t> row, std::span<const std::uint8_t> previous,
                          std::span<std::uint8_t> out)
{
    assert(previous.size() == row.size() && out.size() == row.size() + 1);
    const std::size_t size = row.size();

    std::uint8_t bestType = 0;
    std::uint32_t bestCost = Cost(row.data(), size);
    const std::uint8_t* best = row.data();

    // No filter can go below zero, so once a row costs nothing (the
    // transparent background of most frames) the search stops.
    auto consider = [&](std::uint8_t type, auto predict) {
        if (bestCost == 0)
            return;
        std::vector<std::uint8_t>& candidate = _candidates[type - 1];
        candidate.resize(size);
        const std::uint32_t cost = Apply(row.data(), previous.data(), size, candidate.data(), predict);
        if (cost < bestCost) {
            bestCost = cost;
            bestType = type;
            best = candidate.data();
        }
    };
    consider(1, [](int a, int, int) { return a; });
    consider(2, [](int, int b, int) { return b; });
    consider(3, [](int a, int b, int) { return (a + b) >> 1; });
    consider(4, [](int a, int b, int c) { return PredictPaeth(a, b, c); });
    out[0] = bestType;
    std::memcpy(out.data() + 1, best, size);
}

} // namespace Lumek
