/*
 * Turns a resource path into the text, bytes, stream or texture a caller asks for. Requests meet
 * in the private LoadFile, which resolves the path, checks that the file exists and picks the way
 * of reading by the requested type. LoadTexture goes through LoadFileAsBytes, so its picture bytes
 * are decrypted too while a key is set. The directory and the key are shared statics, and a
 * relative path needs the directory to be set first.
 */
#include "loader/ResourceLoader.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/Exceptions.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/Texture2D.h"
#include "loader/AES.h"
#include "loader/TextDecoding.h"

namespace LumekAvatar {

using Lumek::Log;
namespace Files = Lumek::Files;

std::optional<std::string> ResourceLoader::ResourceDirectory;
SecretSetting ResourceLoader::decryptionKey;

namespace {

std::string Demangled(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so std::free has to release it. When it
    // fails, the raw type name is used instead.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

// The three supported kinds are named by hand, because demangling std::string gives its long
// template spelling, which differs between standard libraries.
std::string ResourceLoader::KindName(const std::type_info& type) {
    if (type == typeid(std::string)) return "std::string";
    if (type == typeid(std::vector<std::uint8_t>)) return "std::vector<std::uint8_t>";
    if (type == typeid(MemoryStream)) return "LumekAvatar::MemoryStream";
    return Demangled(type);
}

std::string ResourceLoader::ResolvePath(const std::string& path) {
    if (!ResourceDirectory)
        throw Lumek::ArgumentException("ResourceDirectory is not set, so the path " + path + " cannot be resolved");
    if (path.empty()) return *ResourceDirectory;
    return Files::Combine(*ResourceDirectory, path);
}

bool ResourceLoader::HasKey() { return decryptionKey.has_value() && !decryptionKey->empty(); }

// The std::any returned must hold exactly the type asked for: the any_cast in the public template
// throws on any other type, even a convertible one.
std::any ResourceLoader::LoadFile(const std::string& path, const std::type_info& type, bool isAbsolutePath) {
    const std::string kind = KindName(type);
    Log::InfoFormat("LoadFile: path={0}, type={1}, isAbsolutePath={2}", path, kind, isAbsolutePath);
    const std::string resolved = isAbsolutePath ? path : ResolvePath(path);
    if (!Files::Exists(resolved))
        throw Lumek::FileNotFoundException("target file " + Lumek::Files::Shown(resolved) + " doesn't exist.");

    if (type == typeid(std::string)) return ReadText(resolved);
    if (type == typeid(std::vector<std::uint8_t>)) return Decrypt(Files::ReadAllBytes(resolved));
    if (type == typeid(MemoryStream)) {
        // Left positioned at the end of the content, as after writing it.
        MemoryStream stream;
        // The stream receives the bytes as stored, even while a key is set; only the text and
        // bytes kinds pass through Decrypt.
        stream.Write(Files::ReadAllBytes(resolved));
        return stream;
    }
    throw Lumek::NotSupportedException(Lumek::Format("Not support {0}", kind));
}

std::string ResourceLoader::ReadText(const std::string& resolvedPath) {
    // Decrypted text keeps a leading byte-order mark as U+FEFF and the zero
    // fill of the last block as NUL characters.
    if (HasKey()) return TextDecoding::DecodeUtf8(Decrypt(Files::ReadAllBytes(resolvedPath)));
    // Without a key, a leading byte-order mark chooses the encoding and is dropped; the branch
    // above reads UTF-8 whatever the mark.
    return TextDecoding::DecodeByByteOrderMark(Files::ReadAllBytes(resolvedPath));
}

std::vector<std::uint8_t> ResourceLoader::LoadFileAsBytes(const std::string& path, bool isAbsolutePath) {
    Log::InfoFormat("LoadFileAsBytes: {0}, isAbsolutePath: {1}", path, isAbsolutePath);
    return LoadFile<std::vector<std::uint8_t>>(path, isAbsolutePath);
}

std::shared_ptr<Lumek::Texture2D> ResourceLoader::LoadTexture(const std::string& path, bool isAbsolutePath) {
    Log::InfoFormat("LoadTexture: {0}, isAbsolutePath: {1}", path, isAbsolutePath);
    const auto bytes = LoadFileAsBytes(path, isAbsolutePath);
    auto texture = std::make_shared<Lumek::Texture2D>(2, 2);
    // A picture that does not decode leaves the placeholder; that is no failure.
    texture->LoadImage(bytes);
    return texture;
}

std::vector<std::uint8_t> ResourceLoader::Decrypt(std::vector<std::uint8_t> data) {
    if (!HasKey()) return data;
    try {
        // The data is passed without a move, because the handler below still has to return it.
        return AES::Decrypt(data, *decryptionKey, Lumek::Crypto::Padding::Zeros);
    } catch (const std::exception& failure) {
        // Files stored plain still load while a key is set: they are used as stored.
        Log::Error(std::string("Failed decrypting: ") + failure.what());
        return data;
    }
}

}  // namespace LumekAvatar
