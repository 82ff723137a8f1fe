// Writes the player's built-in resources as files under BUILTIN_DIR and as a
// C++ source that compiles them into the library: each file becomes a byte
// array registered with BuiltinResources when the library loads. The source is
// rewritten only when its text changes, so an unchanged skeleton rebuilds
// nothing.
#include <cstdio>
#include <exception>
#include <string>

#include "content/SampleContent.h"
#include "engine/platform/Files.h"

namespace {

std::string SourceText(const Lumek::Content::FileSet& files) {
    std::string text =
        "// Written by lumek_builtin_writer at build time: the built-in resources.\n"
        "#include <cstdint>\n\n#include \"engine/assets/BuiltinResources.h\"\n\nnamespace {\n\n";
    int index = 0;
    std::string registrations;
    for (const auto& [name, bytes] : files) {
        const std::string array = "resource" + std::to_string(index++);
        text += "const std::uint8_t " + array + "[] = {";
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i % 24 == 0) text += "\n";
            text += std::to_string(bytes[i]) + ",";
        }
        text += "\n};\n\n";
        registrations += "    Lumek::BuiltinResources::Embed(\"" + name + "\", " + array + ");\n";
    }
    text += "const bool registered = [] {\n" + registrations + "    return true;\n}();\n\n}  // namespace\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BUILTIN_DIR SOURCE.cpp\n", argv[0]);
        return 2;
    }
    try {
        const auto files = Lumek::Content::BuiltinFiles();
        Lumek::Content::WriteFileSet(argv[1], files);
        const std::string text = SourceText(files);
        const std::string source = argv[2];
        if (Lumek::Files::Exists(source)) {
            const auto old = Lumek::Files::ReadAllBytes(source);
            if (std::string(old.begin(), old.end()) == text) return 0;
        }
        Lumek::Files::WriteAllBytesAtomic(
            source, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
