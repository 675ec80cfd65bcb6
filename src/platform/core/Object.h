#pragma once
// Base of everything the object tree owns (scene objects and components), and the handle table behind `Ref<T>`.
// Each live object holds one slot; destroying it bumps the slot's generation, so every handle to it reads as empty.

#include <cstddef>
#include <cstdint>

namespace plotwave::platform {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // True from the destroy request until the end of the frame, when the object goes away.
    bool IsDestroyPending() const { return destroyPending_; }

    uint32_t HandleSlot() const { return slot_; }
    uint32_t HandleGeneration() const { return generation_; }

protected:
    Object();

private:
    friend class World;
    friend class SceneObject;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    bool destroyPending_ = false;
    bool doomed_ = false;  // its destroy hooks have run; freed when the frame's destroy phase ends
};

namespace detail {
// The live object in `slot` when its generation is still `generation`, else nullptr. Main thread only.
Object* ResolveHandle(uint32_t slot, uint32_t generation);
// Number of live objects holding a slot (for tests).
std::size_t LiveHandleCount();
}  // namespace detail

}  // namespace plotwave::platform
