#pragma once
// The one form of every process-wide instance (the world, the story engine, the settings store, the folders, the
// current resource provider, ...):
//
//   T::Current()       the instance; a type with a maker makes it on first use (and again after it was replaced by
//                      nothing), a type without one has none until the app installs one
//   T::Replace(next)   installs `next` and returns the previous one (the launcher)
//   T::Scoped          installs an instance for its lifetime and puts the previous one back after (tests)
//
// The instance is shared: whoever keeps it past the current frame keeps a shared_ptr (Shared()), never a raw
// pointer, so a Replace never leaves a dangling one behind. A reference from Current() is for immediate use.
//
// A type declares the three and forwards them here; the maker, if any, is a private static `MakeCurrent()`:
//
//   class Settings {
//   public:
//       static Settings& Current() { return platform::ProcessWide<Settings>::Get(); }
//       static std::shared_ptr<Settings> Replace(std::shared_ptr<Settings> next) {
//           return platform::ProcessWide<Settings>::Replace(std::move(next));
//       }
//       using Scoped = platform::ScopedCurrent<Settings>;
//   private:
//       friend class platform::ProcessWide<Settings>;
//       static std::shared_ptr<Settings> MakeCurrent();  // in the current persistent data folder
//   };
//
//   TEST(...) { Settings::Scoped settings(std::make_shared<Settings>(dir / "settings.json")); ... }
//
// Main thread only. The slots are never destroyed at exit: the launcher tears down what needs a teardown.

#include <memory>
#include <type_traits>
#include <utility>

namespace plotwave::platform {

template <class T>
class ProcessWide {
public:
    // True when T makes its instance on first use.
    static constexpr bool Made() {
        if constexpr (requires { T::MakeCurrent(); }) {
            return true;
        } else {
            return false;
        }
    }

    // The instance, made on first use when T has a maker; none (null) otherwise until one is installed, and while
    // the instance is being torn down by Restore.
    static std::shared_ptr<T> Shared() {
        Slot& slot = Storage();
        if constexpr (Made()) {
            if (!slot.current && !slot.leaving) slot.current = T::MakeCurrent();
        }
        return slot.current;
    }

    // The instance for immediate use; while it is being torn down by Restore, still that one (its teardown finds
    // its own instance). Only for a type with a maker.
    static T& Get()
        requires(Made())
    {
        Slot& slot = Storage();
        if (!slot.current && slot.leaving) return *slot.leaving;
        if (!slot.current) slot.current = T::MakeCurrent();
        return *slot.current;
    }

    // The installed instance, never made here: null when there is none yet.
    static std::shared_ptr<T> Installed() { return Storage().current; }

    // Installs `next` (null: made anew on next use, or none) and returns the previous one.
    static std::shared_ptr<T> Replace(std::shared_ptr<T> next) {
        Slot& slot = Storage();
        std::shared_ptr<T> previous = std::move(slot.current);
        slot.current = std::move(next);
        return previous;
    }

    // Tears the current instance down while it is still current (when this slot is its last owner), then installs
    // `next`.
    static void Restore(std::shared_ptr<T> next) {
        Slot& slot = Storage();
        std::shared_ptr<T> leaving = std::move(slot.current);
        slot.current.reset();
        T* const outer = slot.leaving;  // a teardown inside a teardown puts the outer one back afterwards
        slot.leaving = leaving.get();
        leaving.reset();
        slot.leaving = outer;
        slot.current = std::move(next);
    }

private:
    struct Slot {
        std::shared_ptr<T> current;
        T* leaving = nullptr;  // being torn down by Restore
    };
    static Slot& Storage() {
        static Slot& slot = *new Slot();  // never destroyed: no teardown at exit in an unknown order
        return slot;
    }
};

// Installs an instance of T as the current one for its lifetime, and afterwards tears it down while it is still
// current and puts the previous one back. Without an instance: a fresh one is made on first use (a type with a
// maker), or there is none. A copyable value (the folders, the build configuration) may be given as it is.
template <class T>
class ScopedCurrent {
public:
    explicit ScopedCurrent(std::shared_ptr<T> instance = nullptr)
        : previous_(ProcessWide<T>::Replace(std::move(instance))) {}
    explicit ScopedCurrent(const T& value)
        requires std::is_copy_constructible_v<T>
        : ScopedCurrent(std::make_shared<T>(value)) {}
    ~ScopedCurrent() { ProcessWide<T>::Restore(std::move(previous_)); }
    ScopedCurrent(const ScopedCurrent&) = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

    // The current instance (which a test may have replaced meanwhile); only while there is one.
    T& Get() {
        if constexpr (ProcessWide<T>::Made()) {
            return ProcessWide<T>::Get();
        } else {
            return *ProcessWide<T>::Shared();
        }
    }
    T* operator->() { return &Get(); }
    T& operator*() { return Get(); }

private:
    std::shared_ptr<T> previous_;
};

}  // namespace plotwave::platform
