#include "platform/core/object.h"

namespace rl {
namespace {
struct Slot {
    Object* ptr = nullptr;
    std::uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
    std::vector<std::uint32_t> free;
};
Table& table() {
    static Table t;
    return t;
}
}  // namespace

Object::Object() {
    auto& t = table();
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].ptr = this;
    id_ = {index, t.slots[index].generation};
}

Object::~Object() {
    auto& t = table();
    auto& s = t.slots[id_.index];
    s.ptr = nullptr;
    s.generation += 1;
    t.free.push_back(id_.index);
}

Object* Object::Lookup(ObjectId id) {
    if (id.index == 0) return nullptr;
    auto& slots = table().slots;
    if (id.index >= slots.size()) return nullptr;
    const Slot& s = slots[id.index];
    return s.generation == id.generation ? s.ptr : nullptr;
}

}  // namespace rl
