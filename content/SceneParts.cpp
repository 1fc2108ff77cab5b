/*
 * Makes one UI or 3D object per call and returns it, or its main component, for the caller to
 * adjust further. Img and Txt get their placement from Ui, while Mesh and Label set a local
 * position.
 */
#include "content/SceneParts.h"

#include "platform/render/ui_pictures.h"
#include "platform/ui/rect_transform.h"

namespace redline::parts {

// parent is dereferenced, so it must not be null here or in Img and Txt; Mesh and Label do accept
// null.
rl::GameObject* Ui(rl::GameObject* parent, const std::string& name, rl::Vec2 anchor, rl::Vec2 size,
                   rl::Vec2 pos) {
    rl::GameObject* g = rl::GameObject::Create(name, &parent->transform());
    g->AddComponent<rl::RectTransform>()->Place(anchor, size, pos);
    return g;
}

rl::Image* Img(rl::GameObject* parent, const std::string& name, rl::Vec2 anchor, rl::Vec2 size, rl::Vec2 pos,
               rl::Color color, const char* picture) {
    auto* img = Ui(parent, name, anchor, size, pos)->AddComponent<rl::Image>();
    img->color = color;
    if (picture) img->picture = rl::Picture::Named(picture);
    // Pictures don't catch pointer hits unless the caller turns this back on.
    img->raycastTarget = false;
    return img;
}

rl::Text* Txt(rl::GameObject* parent, const std::string& name, rl::Vec2 anchor, rl::Vec2 size, rl::Vec2 pos,
              int px, const std::string& text, rl::TextAlign align, bool bold) {
    auto* t = Ui(parent, name, anchor, size, pos)->AddComponent<rl::Text>();
    t->fontSize = px;
    t->alignment = align;
    t->bold = bold;
    t->raycastTarget = false;
    t->SetText(text);
    return t;
}

// A null parent puts the object at the top level of the scene. size goes to the renderer, not to
// the transform's scale, so children aren't stretched by it.
rl::MeshRenderer* Mesh(rl::GameObject* parent, const std::string& name, rl::MeshRenderer::Shape shape,
                       rl::Color color, rl::Vec3 size, rl::Vec3 pos) {
    rl::GameObject* g = rl::GameObject::Create(name, parent ? &parent->transform() : nullptr);
    g->transform().localPosition = pos;
    auto* m = g->AddComponent<rl::MeshRenderer>();
    m->shape = shape;
    m->color = color;
    m->size = size;
    return m;
}

rl::TextMesh* Label(rl::GameObject* parent, const std::string& name, const std::string& text, float size,
                    rl::Color color, rl::Vec3 pos) {
    rl::GameObject* g = rl::GameObject::Create(name, parent ? &parent->transform() : nullptr);
    g->transform().localPosition = pos;
    auto* t = g->AddComponent<rl::TextMesh>();
    t->text = text;
    t->size = size;
    t->color = color;
    // A default that callers may replace afterwards, as the reward numbers do.
    t->outlineColor = {0, 0, 0, 0.55f};
    return t;
}

}  // namespace redline::parts
