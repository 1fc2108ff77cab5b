#include "platform/app/trace_writer.h"

#include "platform/core/trace.h"

namespace rl {

TraceWriter::TraceWriter(const std::string& target) : target_(target) {
    if (target.empty()) return;
    if (target == "-") {
        out_ = stdout;
    } else {
        out_ = std::fopen(target.c_str(), "w");
        owned_ = out_ != nullptr;
    }
}

TraceWriter::~TraceWriter() {
    if (id_) Trace::Unsubscribe(id_);
    Flush();
    if (owned_)
        std::fclose(out_);
    else if (out_)
        std::fflush(out_);
}

void TraceWriter::Flush() {
    if (!out_) return;
    if (!pending_.empty()) std::fwrite(pending_.data(), 1, pending_.size(), out_);
    pending_.clear();
    std::fflush(out_);
}

void TraceWriter::Start() {
    if (!out_) return;
    id_ = Trace::Subscribe([this](const TraceEvent& e) {
        // Held until the frame's writes are committed: a file buffer that fills up mid-frame would
        // put lines of a frame on disk whose writes a kill can still lose.
        pending_ += e.ToJson();
        pending_ += '\n';
    });
}

}  // namespace rl
