// lumek-avatar pack / inspect: make asset archives from glTF models, texts and
// pictures, and list what an archive holds.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>

#include "CliArguments.h"
#include "CliCommand.h"
#include "KeyOption.h"
#include "PlayerModel.h"
#include "engine/assets/ZipArchive.h"
#include "engine/assets/ZipWriter.h"
#include "engine/core/Format.h"
#include "engine/image/ImageDecoder.h"
#include "engine/platform/Files.h"
#include "loader/AES.h"

namespace LumekCli {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The comparison is exact and case-sensitive, dot included: "hat.png" yields ".png" and matches,
// "hat.PNG" does not. Only the last extension counts, so "a.json.glb" is a model.
bool HasExtension(const std::string& name, std::initializer_list<const char*> extensions) {
    const std::string extension = fs::path(name).extension().string();
    for (const char* e : extensions)
        if (extension == e) return true;
    return false;
}

// Checks an input the way the player will read it, so a broken model or
// picture is refused when the archive is made, not when an avatar wears it.
void CheckInput(const std::string& name, const Bytes& bytes) {
    if (HasExtension(name, {".glb", ".gltf"})) {
        // The loaded model is dropped; the call is made for the exception it raises when the model
        // cannot be read.
        LoadModel(name, bytes);
    } else if (HasExtension(name, {".png", ".jpg"})) {
        // DecodeImage gets bytes without a name, so the entry name is put in front of its message
        // here.
        try {
            Lumek::DecodeImage(bytes);
        } catch (const std::exception& e) {
            throw std::runtime_error(name + ": " + e.what());
        }
    } else if (!HasExtension(name, {".txt", ".json"})) {
        throw UsageError{name + ": an archive holds .glb/.gltf models, .txt/.json texts and .png/.jpg pictures"};
    }
}

// The first positional is the output, the rest are inputs. Every input is read and checked before
// anything is written, so one bad input ends the run with an existing output file untouched.
int Pack(const std::vector<std::string>& args) {
    CliArguments arguments(args, {"key", "key-file"});
    const std::string& out = arguments.Required(0, "output archive");
    if (arguments.Positionals().size() < 2) throw UsageError{"missing input files"};
    const std::string key = KeyFromArguments(arguments);
    Lumek::ZipWriter writer;
    std::set<std::string> names;
    for (std::size_t i = 1; i < arguments.Positionals().size(); ++i) {
        const std::string& input = arguments.Positionals()[i];
        // Writing the archive over one of its own inputs would destroy that source, so this is
        // refused before the input is read.
        if (Lumek::Files::SameFile(input, out)) throw UsageError{"the output " + out + " is one of the inputs"};
        // Entries are stored under the bare file name, so "a/hat.png" and "b/hat.png" would both
        // become "hat.png"; the set turns such a clash into a usage error.
        const std::string name = fs::path(input).filename().string();
        if (!names.insert(name).second) throw UsageError{"two inputs are named " + name};
        const Bytes bytes = Lumek::Files::ReadAllBytes(input);
        CheckInput(name, bytes);
        writer.Add(name, bytes);
    }
    Bytes archive = writer.Finish();
    // The finished archive is encrypted as a whole, entry names included. Zero padding fills the
    // last 16-byte block, so 1000 bytes become 1008, and the size printed below is the encrypted
    // one.
    if (!key.empty()) archive = LumekAvatar::AES::Encrypt(archive, key, Lumek::Crypto::Padding::Zeros);
    Lumek::Files::WriteAllBytesAtomic(out, archive);
    std::printf("%s: %zu assets, %zu bytes%s\n", out.c_str(), names.size(), archive.size(),
                key.empty() ? "" : ", encrypted");
    return 0;
}

// Walks the hierarchy depth first, a node before its children. The indent is 2 * depth + 4: 4
// spaces for a root, 6 for its children, 8 below them. The children must form a tree, since a
// cycle would never end the recursion.
void PrintNode(const Lumek::ModelData& model, int index, int depth) {
    const auto& node = model.nodes[index];
    std::string line = std::string(2 * depth + 4, ' ') + node.name;
    if (node.animationPlayer) line += "  [animation player]";
    if (node.mesh >= 0) {
        const auto& mesh = model.meshes[node.mesh];
        // The bracket opened here stays open while bones and materials are appended, and is closed
        // after the submesh loop.
        line += Lumek::Format("  [{0} renderer: {1} vertices", node.skin >= 0 ? "skinned" : "mesh",
                              mesh.positions.size());
        if (node.skin >= 0) line += Lumek::Format(", {0} bones", model.skins[node.skin].joints.size());
        for (const auto& submesh : mesh.submeshes) {
            // A negative index means the submesh has no material, so it must not be used to index
            // the materials.
            if (submesh.material < 0) continue;
            const auto& material = model.materials[submesh.material];
            line += "; material " + material.name + " (" + material.shader + ")";
        }
        line += "]";
    }
    std::printf("%s\n", line.c_str());
    for (int child : node.children) PrintNode(model, child, depth + 1);
}

void PrintModel(const std::string& entry, const Bytes& bytes) {
    const Lumek::ModelData model = LoadModel(entry, bytes);
    std::printf("  %s  scene object\n", fs::path(entry).stem().string().c_str());
    for (int root : model.roots) PrintNode(model, root, 0);
    for (const auto& clip : model.animations)
        std::printf("  %s  animation clip, %s s\n", clip.name.c_str(), Lumek::FloatText(clip.length).c_str());
}

// The bytes are taken by value so that the decrypted data can replace them and then be moved into
// the archive.
void PrintArchive(const std::string& path, Bytes bytes, const std::string& key) {
    if (!key.empty()) bytes = LumekAvatar::AES::Decrypt(bytes, key, Lumek::Crypto::Padding::Zeros);
    std::unique_ptr<Lumek::ZipArchive> zip;
    // Bytes decrypted under a wrong key are as a rule no archive, which shows up here. Only
    // opening sits in this block, so a failure in a single entry later does not get the hint about
    // the key.
    try {
        zip = Lumek::ZipArchive::Open(std::move(bytes));
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what() + std::string(key.empty() ? " (if it is encrypted, give its key with --key "
                                                                      "KEY or --key-file FILE)"
                                                                    : " (is the key right?)"));
    }
    std::printf("%s\n", path.c_str());
    // An entry that fails to load or decode ends the listing with an exception; the lines printed
    // before it stay.
    for (const auto& entry : zip->EntryNames()) {
        const Bytes data = zip->Read(entry);
        const std::string stem = fs::path(entry).stem().string();
        if (HasExtension(entry, {".glb", ".gltf"})) {
            PrintModel(entry, data);
        } else if (HasExtension(entry, {".png", ".jpg"})) {
            const auto picture = Lumek::DecodeImage(data);
            std::printf("  %s  texture, %dx%d\n", stem.c_str(), picture.width, picture.height);
        } else if (HasExtension(entry, {".txt", ".json"})) {
            std::printf("  %s  text, %zu bytes\n", stem.c_str(), data.size());
        } else {
            std::printf("  %s  (not an asset)\n", entry.c_str());
        }
    }
}

int Inspect(const std::vector<std::string>& args) {
    CliArguments arguments(args, {"key", "key-file"});
    const std::string& path = arguments.Required(0, "archive");
    const std::string key = KeyFromArguments(arguments);
    Bytes bytes = Lumek::Files::ReadAllBytes(path);
    try {
        PrintArchive(path, std::move(bytes), key);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    return 0;
}

const CliCommandRegistration pack({"pack", "OUT.assetbundle INPUT... [--key KEY | --key-file FILE]",
                                   "make an asset archive from glTF models, texts and pictures", Pack});
const CliCommandRegistration inspect({"inspect", "ARCHIVE [--key KEY | --key-file FILE]",
                                      "list an archive's assets: hierarchies, renderers, shaders, clips", Inspect});

}  // namespace
}  // namespace LumekCli
