/*
 * Runs LumekFuzz::Descriptors once on each input libFuzzer makes.
 */
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LumekFuzz::Descriptors({data, size});
    return 0;
}
