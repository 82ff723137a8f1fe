#pragma once
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace Lumek {

// An object the engine owns and can destroy: scene objects, components,
// textures, materials, meshes, clips. After destruction every Ref to it reads
// as absent.
class EngineObject : public Object, public std::enable_shared_from_this<EngineObject> {
public:
    explicit EngineObject(std::string name = {}) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    bool IsDestroyed() const { return _destroyed; }
    std::string ToString() const override { return _name; }

    // Destroys at the end of the current frame (or at once outside a player).
    static void Destroy(const std::shared_ptr<EngineObject>& target);
    static void DestroyImmediate(const std::shared_ptr<EngineObject>& target);

protected:
    // Releases what the object holds; runs once.
    virtual void OnDestroyObject() {}

private:
    friend class Player;
    void RunDestroy();

    std::string _name;
    bool _destroyed = false;
};

}  // namespace Lumek
