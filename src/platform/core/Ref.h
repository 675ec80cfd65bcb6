#pragma once
// `Ref<T>`: a generation-checked handle to a scene object or component. It reads as empty once its object has been
// destroyed (at the end of the frame of the destroy request), so a destroyed object compares equal to none.
// Copy freely; store Refs, never raw pointers, in anything that outlives the current call.

#include "platform/core/Object.h"

#include <cstddef>
#include <type_traits>

namespace plotwave::platform {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            const Object* base = object;
            slot_ = base->HandleSlot();
            generation_ = base->HandleGeneration();
        }
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    // The object, or nullptr once it has been destroyed.
    T* Get() const { return static_cast<T*>(detail::ResolveHandle(slot_, generation_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // The same object seen as U, or an empty Ref when it is gone or is no U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    void Reset() { slot_ = generation_ = 0; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace plotwave::platform
