// Decrypting a resource file: the player's AesEcbDecrypt against the bare
// OpenSSL EVP calls on the same 16 MiB, so the wrapper's own cost (key check,
// context set-up, the result's allocation and copy) shows as a ratio.
#include "engine/crypto/AesEcb.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr std::size_t DataSize = 16u << 20;

std::vector<std::uint8_t> RandomBytes(std::size_t size)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// The floor: one context per call, as the wrapper does, decrypting straight
// into a buffer that already exists. Returns false when OpenSSL fails.
bool RawEvpDecrypt(const std::vector<std::uint8_t>& cipherText, std::span<const std::uint8_t> key,
                   std::vector<std::uint8_t>& out)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    int finalWritten = 0;
    const bool ok = context && EVP_DecryptInit_ex(context, EVP_aes_128_ecb(), nullptr, key.data(), nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
                    EVP_DecryptUpdate(context, out.data(), &written, cipherText.data(),
                                      static_cast<int>(cipherText.size())) == 1 &&
                    EVP_DecryptFinal_ex(context, out.data() + written, &finalWritten) == 1;
    EVP_CIPHER_CTX_free(context);
    return ok;
}

double MegabytesPerSecond(double iterations, std::chrono::duration<double> time)
{
    return iterations * static_cast<double>(DataSize) / 1e6 / time.count();
}

// Both decryptions of the same cipher text in every iteration, in alternating
// order so neither always finds the data warm. overhead_ratio is the wrapper's
// time over the bare calls' time (1.0 = no overhead; the goal is below 1.1).
void BM_DecryptWrapperVsEvp(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::array<std::uint8_t, 16> key = {'r', 'e', 's', 'o', 'u', 'r', 'c', 'e', '-', 'k', 'e', 'y', '-', '1', '2', '8'};
    const std::vector<std::uint8_t> plain = RandomBytes(DataSize);
    const std::vector<std::uint8_t> cipherText = Lumek::Crypto::AesEcbEncrypt(plain, key, Lumek::Crypto::Padding::Zeros);
    std::vector<std::uint8_t> rawOut(DataSize);
    if (!RawEvpDecrypt(cipherText, key, rawOut) || rawOut != plain ||
        Lumek::Crypto::AesEcbDecrypt(cipherText, key, Lumek::Crypto::Padding::Zeros) != plain) {
        state.SkipWithError("the two decryptions do not give back the plain data");
        return;
    }

    Clock::duration wrapper{};
    Clock::duration raw{};
    bool wrapperFirst = false;
    for (auto _ : state) {
        wrapperFirst = !wrapperFirst;
        for (int pass = 0; pass < 2; ++pass) {
            if ((pass == 0) == wrapperFirst) {
                const Clock::time_point start = Clock::now();
                const std::vector<std::uint8_t> out =
                    Lumek::Crypto::AesEcbDecrypt(cipherText, key, Lumek::Crypto::Padding::Zeros);
                benchmark::DoNotOptimize(out.data());
                wrapper += Clock::now() - start;
            } else {
                const Clock::time_point start = Clock::now();
                benchmark::DoNotOptimize(RawEvpDecrypt(cipherText, key, rawOut));
                benchmark::ClobberMemory();
                raw += Clock::now() - start;
            }
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * DataSize));
    state.counters["wrapper_MBps"] = MegabytesPerSecond(iterations, wrapper);
    state.counters["evp_MBps"] = MegabytesPerSecond(iterations, raw);
    state.counters["overhead_ratio"] = std::chrono::duration<double>(wrapper) / std::chrono::duration<double>(raw);
}

BENCHMARK(BM_DecryptWrapperVsEvp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
