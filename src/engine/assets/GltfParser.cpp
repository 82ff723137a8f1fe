#include "engine/assets/GltfParser.h"

#include "engine/assets/GltfPictureViews.h"
#include "engine/assets/ModelError.h"

#include <exception>

namespace Lumek::Gltf {

namespace {

bool KeepDataUriPicture(tinygltf::Image* image, int, std::string*, std::string*, int, int,
                        const unsigned char* bytes, int size, void*)
{
    // A picture in a buffer view arrives here as a pointer tinygltf did not
    // bound; the reader copies those bytes itself from the checked view.
    if (image->bufferView < 0)
        image->image.assign(bytes, bytes + size);
    return true;
}

bool NoFileExists(const std::string&, void*)
{
    return false;
}

std::string SamePath(const std::string& path, void*)
{
    return path;
}

bool NoFileRead(std::vector<unsigned char>*, std::string* error, const std::string& path, void*)
{
    *error = "only embedded data is read, not the file " + path;
    return false;
}

bool NoFileWrite(std::string* error, const std::string& path, const std::vector<unsigned char>&, void*)
{
    *error = "no file is written: " + path;
    return false;
}

} // namespace

tinygltf::Model ParseGltf(const GltfContainer& container, const std::string& file)
{
    CheckPictureViews(container.json, file);

    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(KeepDataUriPicture, nullptr);
    loader.SetFsCallbacks({NoFileExists, SamePath, NoFileRead, NoFileWrite, nullptr});
    tinygltf::Model model;
    std::string error;
    std::string warning;
    bool loaded = false;
    try {
        const auto size = static_cast<unsigned int>(container.content.size());
        loaded = container.binary
                     ? loader.LoadBinaryFromMemory(&model, &error, &warning, container.content.data(), size, "")
                     : loader.LoadASCIIFromString(&model, &error, &warning,
                                                  reinterpret_cast<const char*>(container.content.data()), size, "");
    } catch (const std::exception& exception) {
        // tinygltf indexes some of its vectors with at(), which throws on
        // malformed input.
        throw ModelError(file + ": malformed glTF (" + exception.what() + ")");
    }
    if (!loaded) {
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        // Some of tinygltf's checks fail without saying why.
        throw ModelError(file + ": " + (error.empty() ? std::string("malformed glTF (no details)") : error));
    }
    return model;
}

} // namespace Lumek::Gltf
