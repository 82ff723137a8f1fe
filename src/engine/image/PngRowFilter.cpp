#include "engine/image/PngRowFilter.h"

#include <cassert>
#include <cstring>

namespace Lumek {

namespace {

constexpr std::size_t BytesPerPixel = 4;

// The filters run on 16 bytes at a time through the compiler's portable
// vector types (SSE2 on x86-64, NEON on ARM), all in 8-bit lanes. The filters
// of one row depend only on the unfiltered rows, so every lane is independent.
using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using I8x16 = std::int8_t __attribute__((vector_size(16)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
constexpr std::size_t Lanes = 16;
// Lane sums of at most 256 per step stay below 2^16 for this many steps.
constexpr std::size_t StepsPerSum = 255;

U8x16 Load(const std::uint8_t* data)
{
    U8x16 value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

void Store(std::uint8_t* data, U8x16 value)
{
    std::memcpy(data, &value, sizeof value);
}

// Comparisons give lanes of all ones or all zeros.
U8x16 Mask(I8x16 comparison)
{
    return reinterpret_cast<U8x16>(comparison);
}

U8x16 Select(U8x16 mask, U8x16 ifSet, U8x16 ifClear)
{
    return (ifSet & mask) | (ifClear & ~mask);
}

U8x16 AbsoluteDifference(U8x16 x, U8x16 y)
{
    return Select(Mask(x > y), x - y, y - x);
}

// The magnitude of a filtered byte read as signed, the cost the heuristic sums.
std::uint32_t Magnitude(std::uint8_t value)
{
    const int signedValue = static_cast<std::int8_t>(value);
    return static_cast<std::uint32_t>(signedValue < 0 ? -signedValue : signedValue);
}

// The same for 16 bytes (-128 becomes 128), added in pairs into 16-bit lanes.
U16x8 Magnitudes(U8x16 value)
{
    // All ones in the lanes of negative bytes; the negation wraps in unsigned lanes.
    const U8x16 sign = reinterpret_cast<U8x16>(reinterpret_cast<I8x16>(value) >> 7);
    const U16x8 pairs = reinterpret_cast<U16x8>((value ^ sign) - sign);
    return (pairs & 0xff) + (pairs >> 8);
}

std::uint32_t LaneSum(U16x8 sums)
{
    std::uint32_t total = 0;
    for (std::size_t lane = 0; lane < Lanes / 2; ++lane)
        total += sums[lane];
    return total;
}

// Each filter predicts a byte from the bytes to its left (a), above (b) and
// above-left (c), in a scalar form for row ends and a vector form for the rest.
struct Sub {
    static int Predict(int a, int, int) { return a; }
    static U8x16 Predict(U8x16 a, U8x16, U8x16) { return a; }
};

struct Up {
    static int Predict(int, int b, int) { return b; }
    static U8x16 Predict(U8x16, U8x16 b, U8x16) { return b; }
};

struct Average {
    static int Predict(int a, int b, int) { return (a + b) >> 1; }
    // floor((a + b) / 2) without leaving 8 bits.
    static U8x16 Predict(U8x16 a, U8x16 b, U8x16) { return (a & b) + ((a ^ b) >> 1); }
};

struct Paeth {
    static int Predict(int a, int b, int c)
    {
        const int pa = b > c ? b - c : c - b;
        const int pb = a > c ? a - c : c - a;
        const int pc = a + b > 2 * c ? a + b - 2 * c : 2 * c - a - b;
        return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    }
    // pc = |(b - c) + (a - c)| needs 9 bits, but it only takes part in
    // comparisons: when b - c and a - c have the same sign it is pa + pb and
    // loses both comparisons, otherwise it is |pa - pb|, which fits.
    static U8x16 Predict(U8x16 a, U8x16 b, U8x16 c)
    {
        const U8x16 pa = AbsoluteDifference(b, c);
        const U8x16 pb = AbsoluteDifference(a, c);
        const U8x16 opposite = Mask((b > c) & (a < c)) | Mask((b < c) & (a > c));
        const U8x16 pc = AbsoluteDifference(pa, pb);
        const U8x16 paAtMostPc = ~opposite | Mask(pa <= pc);
        const U8x16 pbAtMostPc = ~opposite | Mask(pb <= pc);
        const U8x16 useA = Mask(pa <= pb) & paAtMostPc;
        return Select(useA, a, Select(pbAtMostPc, b, c));
    }
};

// Writes the filter's output for bytes [begin, end) of a row and returns its
// cost. Bytes left of the first pixel and above the first row count as zero.
template <typename Filter>
std::uint32_t Apply(const std::uint8_t* row, const std::uint8_t* previous, std::size_t begin, std::size_t end,
                    std::uint8_t* out)
{
    std::uint32_t sum = 0;
    std::size_t i = begin;
    for (; i < BytesPerPixel && i < end; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - Filter::Predict(0, previous[i], 0));
        sum += Magnitude(out[i]);
    }
    while (i + Lanes <= end) {
        U16x8 sums = {};
        for (std::size_t step = 0; step < StepsPerSum && i + Lanes <= end; ++step, i += Lanes) {
            const U8x16 predicted =
                Filter::Predict(Load(row + i - BytesPerPixel), Load(previous + i), Load(previous + i - BytesPerPixel));
            const U8x16 filtered = Load(row + i) - predicted;
            Store(out + i, filtered);
            sums += Magnitudes(filtered);
        }
        sum += LaneSum(sums);
    }
    for (; i < end; ++i) {
        out[i] = static_cast<std::uint8_t>(
            row[i] - Filter::Predict(row[i - BytesPerPixel], previous[i], previous[i - BytesPerPixel]));
        sum += Magnitude(out[i]);
    }
    return sum;
}

// The cost of bytes [begin, end) of the unfiltered row.
std::uint32_t Cost(const std::uint8_t* row, std::size_t begin, std::size_t end)
{
    std::uint32_t sum = 0;
    std::size_t i = begin;
    while (i + Lanes <= end) {
        U16x8 sums = {};
        for (std::size_t step = 0; step < StepsPerSum && i + Lanes <= end; ++step, i += Lanes)
            sums += Magnitudes(Load(row + i));
        sum += LaneSum(sums);
    }
    for (; i < end; ++i)
        sum += Magnitude(row[i]);
    return sum;
}

bool BothZero(const std::uint8_t* row, const std::uint8_t* previous)
{
    std::uint64_t words[4];
    std::memcpy(words, row, 16);
    std::memcpy(words + 2, previous, 16);
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}

struct Span {
    std::size_t begin;
    std::size_t end;
};

// The bytes outside which a row and the row above are both zero, the
// transparent margins of a frame, widened by one pixel on the right where a
// filter still sees the last non-zero byte as its left neighbour. Every filter
// gives zeros outside this span, so only the span needs filtering and costing.
Span ActiveSpan(const std::uint8_t* row, const std::uint8_t* previous, std::size_t size)
{
    std::size_t begin = 0;
    while (begin + Lanes <= size && BothZero(row + begin, previous + begin))
        begin += Lanes;
    while (begin < size && (row[begin] | previous[begin]) == 0)
        ++begin;
    if (begin == size)
        return {size, size};
    std::size_t end = size;
    while (end - begin >= Lanes && BothZero(row + end - Lanes, previous + end - Lanes))
        end -= Lanes;
    while ((row[end - 1] | previous[end - 1]) == 0)
        --end;
    return {begin, std::min(size, end + BytesPerPixel)};
}

} // namespace

void PngRowFilter::Filter(std::span<const std::uint8_t> row, std::span<const std::uint8_t> previous,
                          std::span<std::uint8_t> out)
{
    assert(previous.size() == row.size() && out.size() == row.size() + 1);
    const std::size_t size = row.size();
    const Span span = ActiveSpan(row.data(), previous.data(), size);

    std::uint8_t bestType = 0;
    std::uint32_t bestCost = Cost(row.data(), span.begin, span.end);
    const std::uint8_t* best = row.data();

    // No filter can go below zero, so once a row costs nothing (a transparent
    // row) the search stops.
    auto consider = [&]<typename Filter>(std::uint8_t type, Filter) {
        if (bestCost == 0)
            return;
        std::vector<std::uint8_t>& candidate = _candidates[type - 1];
        candidate.resize(size);
        const std::uint32_t cost = Apply<Filter>(row.data(), previous.data(), span.begin, span.end, candidate.data());
        if (cost < bestCost) {
            bestCost = cost;
            bestType = type;
            best = candidate.data();
        }
    };
    consider(1, Sub{});
    consider(2, Up{});
    consider(3, Average{});
    consider(4, Paeth{});

    std::uint8_t* filtered = out.data() + 1;
    out[0] = bestType;
    std::memset(filtered, 0, span.begin);
    std::memcpy(filtered + span.begin, best + span.begin, span.end - span.begin);
    std::memset(filtered + span.end, 0, size - span.end);
}

} // namespace Lumek
