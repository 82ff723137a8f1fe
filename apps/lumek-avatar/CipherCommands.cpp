// lumek-avatar encrypt / decrypt: turn any resource file into the encrypted
// form the module reads (AES-ECB under the key's UTF-8 bytes, zero fill to a
// whole block) and back. Decrypting keeps the zero fill, as the module does.
#include <cstdio>
#include <span>

#include "CliArguments.h"
#include "CliCommand.h"
#include "KeyOption.h"
#include "engine/crypto/AesEcb.h"
#include "engine/platform/Files.h"

namespace LumekCli {
namespace {

using Transform = std::vector<std::uint8_t> (*)(std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                                                Lumek::Crypto::Padding);

int TransformFile(const std::vector<std::string>& args, Transform transform) {
    CliArguments arguments(args, {"key", "key-file"});
    const std::string key = KeyFromArguments(arguments);
    if (key.empty()) throw UsageError{"a key is required (--key KEY or --key-file FILE)"};
    const std::string& in = arguments.Required(0, "input file");
    const std::string& out = arguments.Required(1, "output file");
    const auto bytes = Lumek::Files::ReadAllBytes(in);
    const auto keyBytes = std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    const auto result = transform(bytes, keyBytes, Lumek::Crypto::Padding::Zeros);
    Lumek::Files::WriteAllBytesAtomic(out, result);
    std::printf("%s: %zu bytes\n", out.c_str(), result.size());
    return 0;
}

int Encrypt(const std::vector<std::string>& args) { return TransformFile(args, Lumek::Crypto::AesEcbEncrypt); }
int Decrypt(const std::vector<std::string>& args) { return TransformFile(args, Lumek::Crypto::AesEcbDecrypt); }

const CliCommandRegistration encrypt({"encrypt", "--key KEY | --key-file FILE IN OUT",
                                      "encrypt a resource file (descriptor, picture, archive)", Encrypt});
const CliCommandRegistration decrypt({"decrypt", "--key KEY | --key-file FILE IN OUT",
                                      "decrypt a resource file (the zero fill stays)", Decrypt});

}  // namespace
}  // namespace LumekCli
