#pragma once
// Every game object and component has a slot in its run context's table; a Ref is a weak handle
// (slot index + generation) that reads as empty once its target is freed, so a holder never sees a
// dangling pointer. Generations are unique across tables: a Ref from another context (a class's
// static `instance` from an earlier run) reads as empty too.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace rl {

struct ObjectId {
    std::uint32_t index = 0;  // 0 is the empty handle
    std::uint32_t generation = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
};

class Object;

// The handle slots of one run context (Context::objects).
class ObjectTable {
public:
    ObjectTable();
    ~ObjectTable();  // objects still in it are cut loose: they leave no table when they go
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    Object* Lookup(ObjectId id) const {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.ptr : nullptr;
    }

private:
    friend class Object;
    friend class Context;
    // The current context's table (Context keeps it so): lookups read it without a call.
    static inline const ObjectTable* current_ = nullptr;
    struct Slot {
        Object* ptr = nullptr;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots_;  // slot 0 stays empty
    std::vector<std::uint32_t> free_;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // Destruction was requested; the object is freed at the end of the frame.
    bool IsDestroyed() const { return destroyed_; }

    static Object* Lookup(ObjectId id) {
        const ObjectTable* t = ObjectTable::current_;
        return t ? t->Lookup(id) : LookupInDefault(id);
    }

    // Counts the changes to what the object tree is made of: an object or component made or freed,
    // a parent changed, an object made active or inactive, a component enabled or disabled, a
    // destruction requested. Poses do not count. A result read from the tree alone (the body a
    // wheel hangs from, the images under an object) holds as long as the count stands.
    static std::uint64_t treeVersion() { return treeVersion_; }
    // Called by the core wherever one of those changes.
    static void TreeChanged() { ++treeVersion_; }

protected:
    bool destroyed_ = false;

private:
    friend class ObjectTable;
    static Object* LookupInDefault(ObjectId id);  // before any context is current
    ObjectId id_;
    ObjectTable* table_ = nullptr;  // where its slot is; nullptr once that table has gone
    static inline std::uint64_t treeVersion_ = 1;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? p->id() : ObjectId{}) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The target, or nullptr once it has been freed.
    T* get() const { return static_cast<T*>(Object::Lookup(id_)); }
    // The target, or nullptr once it has been freed or its destruction requested.
    T* alive() const {
        T* p = get();
        return p && !p->IsDestroyed() ? p : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { id_ = {}; }
    ObjectId id() const { return id_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

private:
    ObjectId id_;
};

}  // namespace rl
