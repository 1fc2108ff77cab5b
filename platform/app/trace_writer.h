#pragma once
// The trace as JSON Lines: to a file, to stdout ("-"), or nowhere (no target).
#include <cstdio>
#include <string>

namespace rl {

class TraceWriter {
public:
    explicit TraceWriter(const std::string& target);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // False when a target was named and cannot be written.
    bool ok() const { return target_.empty() || out_; }
    // From here on every event is written.
    void Start();
    // Once a frame, after its commit: a killed run leaves a trace of every frame it finished and of
    // nothing it had not.
    void Flush();

private:
    std::string target_;
    FILE* out_ = nullptr;
    bool owned_ = false;
    int id_ = 0;
    std::string pending_;  // the lines since the last flush
};

}  // namespace rl
