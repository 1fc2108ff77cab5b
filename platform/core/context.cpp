#include "platform/core/context.h"

#include <atomic>

namespace rl {

std::size_t ServiceTable::NextId() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

Context::Context(Root) {}

void Context::MakeCurrent(Context* c) {
    current_ = c;
    ObjectTable::current_ = c ? &c->objects : nullptr;
}

Context::Context() : parent_(&Current()) {
    previous_ = current_;
    MakeCurrent(this);
}

Context::~Context() {
    // The services go while this context is still current: they may trace or log as they go.
    services_.Clear();
    MakeCurrent(previous_);
}

Context& Context::Default() {
    // Made current on first use, so that reads find it without a second look.
    static Context root{Root{}};
    if (!current_) MakeCurrent(&root);
    return root;
}

}  // namespace rl
