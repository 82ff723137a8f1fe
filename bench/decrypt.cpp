// Decrypting a resource file: the player's AesEcbDecrypt against the bare
// OpenSSL EVP calls on the same 16 MiB, so the wrapper's own cost (checks,
// context set-up, the result's allocation) shows as ratios.
#include "engine/crypto/AesEcb.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <functional>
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

// The bare calls: one context per call, as the wrapper does, decrypting into
// `out`, which must hold the cipher text's size. Returns false when OpenSSL fails.
bool RawEvpDecrypt(const std::vector<std::uint8_t>& cipherText, std::span<const std::uint8_t> key, std::uint8_t* out)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    int finalWritten = 0;
    const bool ok = context && EVP_DecryptInit_ex(context, EVP_aes_128_ecb(), nullptr, key.data(), nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
                    EVP_DecryptUpdate(context, out, &written, cipherText.data(), static_cast<int>(cipherText.size())) == 1 &&
                    EVP_DecryptFinal_ex(context, out + written, &finalWritten) == 1;
    EVP_CIPHER_CTX_free(context);
    return ok;
}

double MegabytesPerSecond(double iterations, std::chrono::duration<double> time)
{
    return iterations * static_cast<double>(DataSize) / 1e6 / time.count();
}

// Three decryptions of the same cipher text in every iteration, in rotating
// order so none always finds the data warm:
// - wrapper: AesEcbDecrypt, which returns a new std::vector;
// - evp_new_vector: the bare calls writing into a new std::vector of the same
//   size, the floor for any call that hands back new bytes;
// - evp: the bare calls writing into a buffer that already exists, the floor
//   of the cipher alone.
// overhead_ratio is the wrapper's time over evp_new_vector's (goal: below 1.1);
// cipher_only_ratio its time over evp's, which adds the cost of a new result
// (std::vector zero-fills its storage before the cipher writes it).
void BM_DecryptWrapperVsEvp(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::array<std::uint8_t, 16> key = {'r', 'e', 's', 'o', 'u', 'r', 'c', 'e', '-', 'k', 'e', 'y', '-', '1', '2', '8'};
    const std::vector<std::uint8_t> plain = RandomBytes(DataSize);
    const std::vector<std::uint8_t> cipherText = Lumek::Crypto::AesEcbEncrypt(plain, key, Lumek::Crypto::Padding::Zeros);
    std::vector<std::uint8_t> existing(DataSize);
    if (!RawEvpDecrypt(cipherText, key, existing.data()) || existing != plain ||
        Lumek::Crypto::AesEcbDecrypt(cipherText, key, Lumek::Crypto::Padding::Zeros) != plain) {
        state.SkipWithError("the decryptions do not give back the plain data");
        return;
    }

    std::array<Clock::duration, 3> times{};
    const std::array<std::function<void()>, 3> runs = {
        [&] {
            const std::vector<std::uint8_t> out = Lumek::Crypto::AesEcbDecrypt(cipherText, key, Lumek::Crypto::Padding::Zeros);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            std::vector<std::uint8_t> out(cipherText.size());
            benchmark::DoNotOptimize(RawEvpDecrypt(cipherText, key, out.data()));
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            benchmark::DoNotOptimize(RawEvpDecrypt(cipherText, key, existing.data()));
            benchmark::ClobberMemory();
        },
    };
    std::size_t first = 0;
    for (auto _ : state) {
        first = (first + 1) % runs.size();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::size_t run = (first + i) % runs.size();
            const Clock::time_point start = Clock::now();
            runs[run]();
            times[run] += Clock::now() - start;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    const auto seconds = [&](std::size_t run) { return std::chrono::duration<double>(times[run]); };
    state.counters["wrapper_MBps"] = MegabytesPerSecond(iterations, seconds(0));
    state.counters["evp_new_vector_MBps"] = MegabytesPerSecond(iterations, seconds(1));
    state.counters["evp_MBps"] = MegabytesPerSecond(iterations, seconds(2));
    state.counters["overhead_ratio"] = seconds(0) / seconds(1);
    state.counters["cipher_only_ratio"] = seconds(0) / seconds(2);
}

BENCHMARK(BM_DecryptWrapperVsEvp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
