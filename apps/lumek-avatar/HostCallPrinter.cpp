/*
 * Writes each host callback as a flushed JSON line and records its method name for later Heard and
 * Take calls.
 */
#include "HostCallPrinter.h"

#include <cstdio>

#include "engine/json/JsonRecord.h"

namespace LumekCli {

void HostCallPrinter::Print(const std::string& className, const std::string& method,
                            const std::optional<std::string>& argument) {
    Lumek::Json::Document line = Lumek::Json::Document::object();
    line["class"] = className;
    line["method"] = method;
    if (argument) line["arg"] = *argument;
    // Invalid UTF-8 is replaced, since dump would otherwise throw on it.
    std::printf("%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    std::fflush(stdout);
    _heard.insert(method);
}

}  // namespace LumekCli
