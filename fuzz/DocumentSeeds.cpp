// Seeds of the targets that read documents and lines: the bridge's Initiate
// and ExportAvatar documents, descriptors, encrypted resource files and run
// scripts.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "content/SampleAccessories.h"
#include "content/SampleAnimations.h"
#include "engine/crypto/AesEcb.h"
#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzWorkspace.h"

namespace LumekFuzz {
namespace {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A bridge input: the byte that picks the command, then the document.
Bytes Command(std::uint8_t command, const Json& document) {
    Bytes input{command};
    // The ordered JSON type keeps members as written and dump() adds no spaces, so a document
    // gives the same bytes on every run. No terminating zero follows the text.
    const std::string text = document.dump();
    input.insert(input.end(), text.begin(), text.end());
    return input;
}

Json ExportEntry(const char* animation, int width, int height, const char* fileName) {
    return {{"animation", animation}, {"width", width}, {"height", height}, {"fileName", fileName}};
}

// Puts the key index in front, unencrypted, and then the cipher text under that key. Filling to
// whole blocks of 16 makes 20 plain bytes an input of 1 + 32 = 33. The index must name a key that
// AES accepts, so a key of another length belongs with Stored.
Bytes Encrypted(std::uint8_t keyIndex, const Bytes& plain) {
    // This named string has to outlive the call below, since the span only points into it.
    const std::string key = CipherKeys[keyIndex];
    Bytes input{keyIndex};
    const Bytes cipher = Lumek::Crypto::AesEcbEncrypt(
        plain, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()), Lumek::Crypto::Padding::Zeros);
    input.insert(input.end(), cipher.begin(), cipher.end());
    return input;
}

// Has the same layout as Encrypted but leaves the content as it is, so a reader meets plain bytes
// together with a key.
Bytes Stored(std::uint8_t keyIndex, const Bytes& plain) {
    Bytes input{keyIndex};
    input.insert(input.end(), plain.begin(), plain.end());
    return input;
}

// An unknown id yields an empty string and no error. Renaming a sample accessory would thus
// quietly hollow out the seeds that ask for it by id, so change both together.
std::string AccessoryDescriptor(const std::string& id) {
    for (const auto& accessory : Lumek::Content::SampleAccessories::All())
        if (accessory.part.id == id) return Lumek::Content::SampleAccessories::Descriptor(accessory);
    return {};
}

Bytes WithUtf8Mark(const std::string& text) {
    Bytes bytes{0xEF, 0xBB, 0xBF};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// ASCII text as UTF-16 with a little-endian byte-order mark.
Bytes AsUtf16(const std::string& text) {
    Bytes bytes{0xFF, 0xFE};
    for (char c : text) {
        // Low byte first, as the mark announces: "A" becomes 41 00. This holds for ASCII only,
        // since each byte of a longer UTF-8 sequence would turn into a character of its own.
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

}  // namespace

// Builds three documents for each of the two commands, then joins each with its command byte in
// the returned list.
SeedCorpus BridgeDocumentSeeds() {
    // Taken from FuzzWorkspace and not spelled out here, so both encrypted documents follow when
    // that key changes.
    const std::string key = FuzzWorkspace::EncryptedKey;
    // The JSON library reads a braced list as an object only when every element is a pair starting
    // with a string, and as an array otherwise. The outer braces therefore give an object, while
    // lists of accessory ids stay arrays, even with a single id as in the next document.
    const Json initiateSample = {{"path", "sample"},
                                 {"reflection", "com.example.AvatarHost"},
                                 {"width", 96},
                                 {"height", 160},
                                 {"face", "sample/faces/smile.png"},
                                 {"animation", "idle"},
                                 {"defaultAccessories", {"hair_short", "shirt_tee"}},
                                 {"currentAccessories", {"hair_short", "shirt_tee", "glasses_round"}},
                                 {"skin", "3"}};
    const Json initiateEncrypted = {{"path", "sample-encrypted"},
                                    {"reflection", "com.example.AvatarHost"},
                                    {"decryptionKey", key},
                                    {"face", "sample-encrypted/faces/wink.jpg"},
                                    {"animation", "jump"},
                                    {"defaultAccessories", {"hair_bun"}},
                                    {"currentAccessories", {"suit", "helmet", "glasses_star"}},
                                    {"skin", "1"}};
    // Leaves out the size and defaultAccessories, so this input covers a document where those
    // members are absent.
    const Json initiateFloat = {{"path", "sample"},
                                {"reflection", "Host"},
                                {"face", "sample/faces/wink.jpg"},
                                {"animation", "float"},
                                {"currentAccessories", {"hoodie", "shirt_tee_red"}},
                                {"skin", "12"}};
    const Json exportSample = {
        {"path", "sample"},
        {"exportPath", "out"},
        {"reflection", "com.example.AvatarHost"},
        {"duration", 100},
        {"face", "sample/faces/smile.png"},
        {"skin", "3"},
        {"accessory", {"hair_short", "shirt_tee", "glasses_round"}},
        {"properties", {ExportEntry("idle", 48, 48, "idle_"), ExportEntry("wave", 32, 64, "wave_")}}};
    const Json exportEncrypted = {
        {"path", "sample-encrypted"},
        {"exportPath", "out"},
        {"reflection", "com.example.AvatarHost"},
        {"decryptionKey", key},
        {"duration", 250},
        {"face", "sample-encrypted/faces/wink.jpg"},
        {"skin", "7"},
        {"accessory", {"suit", "hair_bun"}},
        {"properties", {ExportEntry("jump", 40, 40, "jump_"), ExportEntry("float", 24, 40, "float_")}}};
    // The smallest export: one entry of 16 by 16, with neither skin nor accessory given.
    const Json exportSmall = {{"path", "sample"},
                              {"exportPath", "out"},
                              {"reflection", "Host"},
                              {"duration", 500},
                              {"face", "sample/faces/smile.png"},
                              {"properties", {ExportEntry("wave", 16, 16, "w")}}};
    return {
        {"initiate-sample", Command(BridgeInitiate, initiateSample)},
        {"initiate-encrypted", Command(BridgeInitiate, initiateEncrypted)},
        {"initiate-float", Command(BridgeInitiate, initiateFloat)},
        {"export-sample", Command(BridgeExportAvatar, exportSample)},
        {"export-encrypted", Command(BridgeExportAvatar, exportEncrypted)},
        {"export-small", Command(BridgeExportAvatar, exportSmall)},
    };
}

// Makes one seed for each sample accessory and each clip, so new sample content gains its seeds
// without a change here. The prefixes keep an accessory and a clip with the same id from
// overwriting each other.
SeedCorpus DescriptorSeeds() {
    SeedCorpus seeds;
    for (const auto& accessory : Lumek::Content::SampleAccessories::All())
        seeds["accessory-" + accessory.part.id] = BytesOf(Lumek::Content::SampleAccessories::Descriptor(accessory));
    for (const auto& clip : Lumek::Content::SampleAnimations::Clips())
        seeds["animation-" + clip.id] = BytesOf(Lumek::Content::SampleAnimations::Document(clip));
    // These two repeat descriptors from the loop above in other encodings, so the same text is
    // present with and without a byte-order mark.
    seeds["accessory-utf8-mark"] = WithUtf8Mark(AccessoryDescriptor("hair_short"));
    seeds["accessory-utf16"] = AsUtf16(AccessoryDescriptor("helmet"));
    return seeds;
}

// The numbers are indices into CipherKeys, and the seed names state which kind of key each one
// stands for. Reordering that table would make the names wrong and could hand Encrypted the key
// meant to be unusable.
SeedCorpus CipherSeeds() {
    const Bytes suit = BytesOf(AccessoryDescriptor("suit"));
    const Bytes hair = BytesOf(AccessoryDescriptor("hair_short"));
    // Exactly 16 characters, one whole AES block, so zero filling has nothing to add and the seed
    // is 17 bytes with its key index. Keep the length when editing the text.
    const Bytes block = BytesOf("{\"id\":\"16bytes\"}");
    return {
        {"aes128-descriptor", Encrypted(0, hair)},
        {"aes192-descriptor", Encrypted(1, suit)},
        {"aes256-animation", Encrypted(2, BytesOf(Lumek::Content::SampleAnimations::Document(
                                              Lumek::Content::SampleAnimations::Clips().front())))},
        {"aes128-whole-block", Encrypted(0, block)},
        {"aes256-utf8-mark", Encrypted(2, WithUtf8Mark(AccessoryDescriptor("helmet")))},
        {"aes128-stored-plain", Stored(0, hair)},
        {"unusable-key-plain", Stored(3, suit)},
    };
}

// Each seed is a whole script of several lines, mixing commands with an optional argument,
// directives that start with @, and comments that start with #.
SeedCorpus CliLineSeeds() {
    // The raw string keeps the JSON quotes unescaped. The document must stay on one line, because
    // a line break would split the command.
    const std::string initiate =
        R"(Initiate {"path":"sample","reflection":"com.example.AvatarHost","animation":"idle","skin":"3"})";
    // Besides an ordinary session, the scripts cover Windows line ends, directives with extreme or
    // absent numbers (0 and 1000000 frames, a wait without a time), and lines with stray spaces
    // and tabs, among them an indented comment and a tab between command and argument.
    return {
        {"session", BytesOf("# a session\n" + initiate +
                            "\n@wait onInitiated 5\nSetAvatarAccessory hoodie\n\nSetSkinColor 12\n"
                            "SetAvatarAnimation jump\n@frames 30\nDisableRendering\nUnloadUnity\n")},
        {"crlf", BytesOf("SetFaceTexture faces/wink.jpg\r\n@frames 2\r\n@wait onSetFaceTexture 0.5\r\n")},
        {"directives", BytesOf("@frames 0\n@frames 1000000\n@wait onAvatarExported\n@wait onInitiated 3600\n")},
        {"blanks", BytesOf("   \n\t# indented comment\n  Pause  \nResume\targument with\ttabs \n")},
    };
}

}  // namespace LumekFuzz
