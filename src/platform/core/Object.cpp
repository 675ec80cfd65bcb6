#include "platform/core/Object.h"

#include <vector>

namespace plotwave::platform {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;  // generation 0 is never live, so a default handle is always empty
};

struct HandleTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
    size_t live = 0;
    HandleTable() {
        slots.reserve(4096);
        free.reserve(4096);
    }
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable();  // never freed: handles may outlive static objects
    return *table;
}

}  // namespace

Object::Object() {
    HandleTable& t = Table();
    if (t.free.empty()) {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    } else {
        slot_ = t.free.back();
        t.free.pop_back();
    }
    t.slots[slot_].object = this;
    generation_ = t.slots[slot_].generation;
    ++t.live;
}

Object::~Object() {
    HandleTable& t = Table();
    Slot& slot = t.slots[slot_];
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1;
    t.free.push_back(slot_);
    --t.live;
}

namespace detail {

Object* ResolveHandle(uint32_t slot, uint32_t generation) {
    HandleTable& t = Table();
    if (generation == 0 || slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

size_t LiveHandleCount() { return Table().live; }

}  // namespace detail
}  // namespace plotwave::platform
