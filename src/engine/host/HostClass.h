#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Lumek {

// A class of the host application bound by its fully qualified name. Calls go
// to the handler that the embedding host installed: static methods by name,
// with no argument or one string, without result.
class HostClass {
public:
    using CallHandler = std::function<void(const std::string& className, const std::string& method,
                                           const std::optional<std::string>& argument)>;

    // Makes a handle to the host class of that name.
    static std::shared_ptr<HostClass> Bind(const std::string& className);
    // The embedding host's receiver of all host calls (one per process).
    static void SetCallHandler(CallHandler handler);

    const std::string& ClassName() const { return _className; }
    void CallStatic(const std::string& method) const;
    void CallStatic(const std::string& method, const std::string& argument) const;

    explicit HostClass(std::string className) : _className(std::move(className)) {}

private:
    std::string _className;
};

}  // namespace Lumek
