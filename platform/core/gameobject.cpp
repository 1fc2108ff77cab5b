/*
 * Reads and writes world poses through the chain of parent links, and passes changes of activity
 * down the tree to the engine. Only local poses are stored, so each world value is worked out
 * afresh by recursion up the parents. Structural edits here raise the tree version through
 * TreeChanged. An object counts as active when its own flag and those of all its ancestors are on,
 * so SetParent and SetActive both end in ActivationChanged when that answer flips. Code that can
 * run component callbacks loops over copies of the lists, as callbacks may change them.
 */
#include "platform/core/gameobject.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace rl {

// ---- Transform

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // The world pose and activity must be read before parent_ changes, because they are computed
    // through the old parent chain.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    bool wasActive = owner_.activeInHierarchy();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    Object::TreeChanged();
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        // An axis on which the new parent's scale is 0 keeps the old world scale instead of
        // dividing by zero. Otherwise world scale 6 under a parent of scale 2 gives a local scale
        // of 3.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    // Comes last, so that whatever reacts to the change finds the new parent and pose in place.
    if (wasActive != owner_.activeInHierarchy()) owner_.ActivationChanged(!wasActive);
}

// Takes the first live child that matches each part and does not back up: with two children named
// "a", "a/b" looks only under the first. An empty path returns this transform, and "a/" the same
// as "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_.name == part && !c->owner_.IsDestroyed()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation : localRotation;
}

// Normalizing keeps rounding errors from building up in the stored rotation.
void Transform::SetRotation(Quat world) {
    localRotation = parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world.Normalized();
}

// Multiplies axis by axis and leaves rotations out, so it is only approximate when a rotated child
// sits under a parent with unequal scales.
Vec3 Transform::lossyScale() const {
    return parent_ ? Scale(parent_->lossyScale(), localScale) : localScale;
}

// Scales, rotates, then moves, and hands the result to the parent. With position x 1, scale 2 and
// no rotation or parent, local x 3 becomes 1 + 2 * 3 = 7.
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = localPosition + localRotation * Scale(localScale, local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost ancestor first: (7 - 1) / 2 gives 3 again. An axis
// with zero scale cannot be undone and yields 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 r = localRotation.Inverse() * (p - localPosition);
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(r.x, localScale.x), div(r.y, localScale.y), div(r.z, localScale.z)};
}

// ---- GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // Children are freed with their parent, in the same pass; only unlink here.
    if (transform_.parent_) std::erase(transform_.parent_->children_, &transform_);
    // Without this, a child freed after its parent would erase itself from a list that is gone.
    for (Transform* c : transform_.children_) c->parent_ = nullptr;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Engine* e = Engine::Current();
    return e ? e->CreateObject(std::move(name), parent) : nullptr;
}

GameObject* GameObject::Find(std::string_view name) {
    Engine* e = Engine::Current();
    return e ? e->Find(name, false) : nullptr;
}

GameObject* GameObject::FindAny(std::string_view name) {
    Engine* e = Engine::Current();
    return e ? e->Find(name, true) : nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    if (Engine* e = Engine::Current())
        for (auto& o : e->objects())
            if (!o->IsDestroyed() && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
    return out;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent_)
        if (!t->owner_.activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    // Under an inactive parent the flag is stored but nobody is told; the change shows when the
    // ancestors become active.
    bool parentActive = !transform_.parent_ || transform_.parent_->owner_.activeInHierarchy();
    activeSelf_ = on;
    TreeChanged();
    if (!name.empty()) Trace::Emit("active", {{"obj", name}, {"on", on}});
    if (parentActive && !IsDestroyed()) ActivationChanged(on);
}

void GameObject::ActivationChanged(bool nowActive) {
    Engine* e = Engine::Current();
    if (!e) return;
    // Copy: OnEnable may add components.
    std::vector<Component*> cs;
    for (auto& c : components_) cs.push_back(c.get());
    for (Component* c : cs) e->ActivationChanged(c);
    // Copied because a callback may re-parent a child and so change the list during the loop.
    std::vector<Transform*> kids = transform_.children_;
    for (Transform* ch : kids)
        if (ch->owner_.activeSelf_) ch->owner_.ActivationChanged(nowActive);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    // The owner is set before the engine hears of the component. Without a current engine the
    // component is just stored.
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    TreeChanged();
    if (Engine* e = Engine::Current()) e->ComponentAdded(raw);
}

void GameObject::SendMessage(std::string_view method, bool requireReceiver) {
    bool any = false;
    // Weak handles, because one receiver may cause another to be freed; components added during
    // the calls do not get this message.
    std::vector<Ref<Component>> cs;
    for (auto& c : components_) cs.emplace_back(c.get());
    for (auto& r : cs)
        if (Component* c = r.get(); c && !c->IsDestroyed() && c->CallMethod(method)) any = true;
    if (!any && requireReceiver)
        Debug::Log("SendMessage " + std::string(method) + " has no receiver! (on " + name + ")");
}

void GameObject::BroadcastMessage(std::string_view method) {
    SendMessage(method);
    // Gathered after this object's own receivers have run, so children they add are included. A
    // child freed meanwhile reads as empty and is skipped.
    std::vector<Ref<GameObject>> kids;
    for (Transform* ch : transform_.children_) kids.emplace_back(&ch->gameObject());
    for (auto& k : kids)
        if (GameObject* g = k.get()) g->BroadcastMessage(method);
}

}  // namespace rl
