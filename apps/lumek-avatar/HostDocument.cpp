/*
 * Reads a command's input as raw text, or as a JSON object that is sure to name a host class.
 * Parse failures leave as runtime_error under the name of the source.
 */
#include "HostDocument.h"

#include <iostream>
#include <iterator>
#include <stdexcept>

#include "engine/platform/Files.h"

namespace LumekCli {

std::string ReadInputText(const std::string& path) {
    // istreambuf_iterator hands over the raw characters, so blanks and line ends inside the
    // document survive.
    if (path == "-") return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const auto bytes = Lumek::Files::ReadAllBytes(path);
    return {bytes.begin(), bytes.end()};
}

Lumek::Json::Document ReadHostDocument(const std::string& path, const char* defaultHostClass) {
    const std::string source = path == "-" ? "standard input" : path;
    Lumek::Json::Document document;
    try {
        document = Lumek::Json::Parse(ReadInputText(path));
    } catch (const Lumek::FormatException& failure) {
        throw std::runtime_error(source + " is not a JSON document: " + failure.what());
    }
    if (!document.is_object()) throw std::runtime_error(source + " is not a JSON object");
    const auto reflection = document.find("reflection");
    // The type is tested before the value is taken, so {"reflection": 5} gets the default just as
    // a missing or empty name does.
    if (reflection == document.end() || !reflection->is_string() || reflection->get<std::string>().empty())
        document["reflection"] = defaultHostClass;
    return document;
}

}  // namespace LumekCli
