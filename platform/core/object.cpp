#include "platform/core/object.h"

#include "platform/core/context.h"

namespace rl {
namespace {
// One sequence for every table, so that no two objects of a process share a handle.
std::uint32_t NextGeneration() {
    static std::uint32_t last = 0;
    if (++last == 0) ++last;  // 0 marks a free slot
    return last;
}
}  // namespace

ObjectTable::ObjectTable() : slots_(1) {}

ObjectTable::~ObjectTable() {
    for (Slot& s : slots_)
        if (s.ptr) s.ptr->table_ = nullptr;
}

Object::Object() : table_(&Context::Current().objects) {
    TreeChanged();
    ObjectTable& t = *table_;
    std::uint32_t index;
    if (!t.free_.empty()) {
        index = t.free_.back();
        t.free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots_.size());
        t.slots_.push_back({});
    }
    const std::uint32_t generation = NextGeneration();
    t.slots_[index] = {this, generation};
    id_ = {index, generation};
}

Object::~Object() {
    TreeChanged();
    if (!table_) return;
    table_->slots_[id_.index] = {};
    table_->free_.push_back(id_.index);
}

Object* Object::LookupInDefault(ObjectId id) {
    return Context::Current().objects.Lookup(id);
}

}  // namespace rl
