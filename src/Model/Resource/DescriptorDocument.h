#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/json/JsonRecord.h"

namespace LumekAvatar::Model::Resource {

// Reads a descriptor document into a new record. Every member the record
// declares must be present and not null, in the record and in each record of
// its lists, and have the JSON type of its field; otherwise the result is a
// FormatException that names the file ("hair.json: JSON member 'type' must
// be a whole number"), and no record is handed out.
class DescriptorDocument {
public:
    DescriptorDocument() = delete;

    template <class T>
    static std::shared_ptr<T> Read(std::string_view text, const std::string& fileName) {
        try {
            const Lumek::Json::Document document = Lumek::Json::Parse(text);
            if (!document.is_object()) throw Lumek::FormatException("the document must be a JSON object");
            T probe;
            MemberCheck check{document, ""};
            probe.VisitFields(check);
            auto record = std::make_shared<T>();
            Lumek::Json::FromJsonOverwrite(text, *record);
            return record;
        } catch (const Lumek::FormatException& failure) {
            throw Lumek::FormatException(fileName + ": " + failure.what());
        }
    }

private:
    template <class T>
    struct IsRecordList : std::false_type {};
    template <class R>
    struct IsRecordList<std::vector<std::shared_ptr<R>>> : std::true_type {};

    // Fails on the first declared member the document lacks. Member types
    // are left to the record reader, which names the member it rejects.
    struct MemberCheck {
        const Lumek::Json::Document& json;
        std::string prefix;

        template <class T>
        void operator()(const char* name, T&) {
            const auto member = json.find(name);
            if (member == json.end() || member->is_null())
                throw Lumek::FormatException("JSON member '" + prefix + name + "' is missing");
            if constexpr (IsRecordList<T>::value) {
                if (!member->is_array()) return;
                for (std::size_t i = 0; i < member->size(); ++i) {
                    const auto& element = (*member)[i];
                    if (!element.is_object()) continue;
                    typename T::value_type::element_type probe;
                    MemberCheck inner{element, prefix + name + "[" + std::to_string(i) + "]."};
                    probe.VisitFields(inner);
                }
            }
        }
    };
};

}  // namespace LumekAvatar::Model::Resource
