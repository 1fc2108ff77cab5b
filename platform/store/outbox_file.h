#pragma once
// The store's outbox on disk: a queue file beside the store file (`<store>-outbox`), in text, one
// record a line:
//
//   redline-outbox 1 NEXT   the first line: the format, and the id the next line will get
//   e ID BODY               a line added to the outbox
//   r FIRST LAST            the lines with ids FIRST to LAST leave the outbox
//   f DIGEST KEY...         the end of one commit's `e` and `r` lines: DIGEST is "-" when that
//                           commit wrote nothing else, else a digest of the values it wrote into
//                           the store under the keys that follow (each percent-encoded)
//   k                       the commit of the last `f` that named keys is in the store
//
// A commit appends its lines with one write before the store's own transaction, and the `k` of a
// commit goes out with the next write, always before the store's next transaction. So after a
// kill only the last commit can be in doubt: its changes stand when the store holds the values its
// `f` names (the transaction landed, or changed nothing), and are undone otherwise, so the outbox
// changes exactly when the store does. Lines without their `f` (a write cut short) are a commit
// that did not happen.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/store/store.h"

namespace rl::outbox {

constexpr std::string_view kMagic = "redline-outbox 1";

// FNV-1a over the keys and values a commit writes, in the order given.
class Digest {
public:
    void Add(std::string_view key, const Store::Value& value);
    std::uint64_t Value() const { return h_; }

private:
    void Bytes(const void* data, std::size_t n);
    std::uint64_t h_ = 14695981039346656037ull;
};

std::string Header(std::int64_t next);
// "e ID BODY\n"; BODY holds no line break (the store turns one into a space).
void AppendLine(std::string& out, std::int64_t id, std::string_view body);
std::size_t LineBytes(std::int64_t id, std::string_view body);
// "f -\n", or "f DIGEST KEY...\n" for a commit that also writes `keys`.
void AppendEnd(std::string& out, const std::optional<std::uint64_t>& digest,
               const std::vector<std::string_view>& keys);
void AppendRemoved(std::string& out, std::int64_t first, std::int64_t last);

// What a queue file holds.
struct Contents {
    std::vector<Store::OutboxLine> lines;  // in id order
    std::int64_t next = 1;                 // the id after the highest the file has seen
    bool foreign = false;                  // not a queue file: nothing of it is taken
    // The file must be written afresh before anything more goes in: it ends in a record cut short,
    // holds lines that are no record, or a commit whose lines were dropped.
    bool repair = false;
    // The last commit's changes stand but its `k` is not written yet: the next write starts with it.
    bool awaitingConfirm = false;
    std::size_t tornBytes = 0;    // a last line without its end, cut away
    std::size_t unreadable = 0;   // lines that are no record, skipped
    std::size_t uncommitted = 0;  // lines of a commit the store does not hold, dropped
};

// The digest of the values the store holds under `keys` now, or nothing when one is missing.
using StoreDigest = std::function<std::optional<std::uint64_t>(const std::vector<std::string>& keys)>;
Contents Parse(std::string_view bytes, const StoreDigest& storeDigest);

}  // namespace rl::outbox
