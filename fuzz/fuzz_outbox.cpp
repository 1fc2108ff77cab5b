// libFuzzer target for the store's outbox file: whatever bytes lie beside a store must read as
// lines (each id once, in id order, below the next id, none holding a line break) with no crash,
// leak or undefined behaviour; and those lines written afresh read back the same, with nothing to
// repair.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/outbox_file.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

// A store that holds 0 under every key.
std::optional<std::uint64_t> Zeros(const std::vector<std::string>& keys) {
    rl::outbox::Digest d;
    for (const std::string& key : keys) d.Add(key, rl::Store::Value(std::int32_t{0}));
    return d.Value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const rl::outbox::Contents c = rl::outbox::Parse(bytes, Zeros);
    if (c.foreign) Require(c.lines.empty());
    std::int64_t last = 0;
    std::string afresh = rl::outbox::Header(c.next);
    for (const rl::Store::OutboxLine& l : c.lines) {
        Require(l.id > last && l.id < c.next);
        Require(l.body.find('\n') == std::string::npos);
        last = l.id;
        const std::size_t before = afresh.size();
        rl::outbox::AppendLine(afresh, l.id, l.body);
        Require(rl::outbox::LineBytes(l.id, l.body) == afresh.size() - before);
    }
    if (!c.lines.empty()) rl::outbox::AppendEnd(afresh, std::nullopt, {});
    const rl::outbox::Contents again = rl::outbox::Parse(afresh, Zeros);
    Require(!again.foreign && !again.repair && !again.awaitingConfirm);
    Require(again.next == c.next && again.lines.size() == c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i)
        Require(again.lines[i].id == c.lines[i].id && again.lines[i].body == c.lines[i].body);
    return 0;
}
