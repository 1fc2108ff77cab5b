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
    if (owned_)
        std::fclose(out_);
    else if (out_)
        std::fflush(out_);
}

void TraceWriter::Flush() {
    if (out_) std::fflush(out_);
}

void TraceWriter::Start() {
    if (!out_) return;
    id_ = Trace::Subscribe([this](const TraceEvent& e) {
        std::string line = e.ToJson();
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out_);
    });
}

}  // namespace rl
