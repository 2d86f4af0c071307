// The engine's decoding thread: keeps every playing stream's ring of decoded chunks full, follows
// start positions and loop regions, and queues the errors of streams that fail for the main thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/core.hpp"
#include "engine/audio/manager.hpp"

namespace engine::audio::detail {

class DecodeWorker {
public:
    explicit DecodeWorker(std::shared_ptr<Core> core);
    ~DecodeWorker();
    DecodeWorker(const DecodeWorker&) = delete;
    DecodeWorker& operator=(const DecodeWorker&) = delete;

    void add(std::shared_ptr<StreamRecord> stream);
    std::vector<StreamError> drain();

private:
    void run(std::stop_token stop);
    // Decodes into the stream's ring while it has room; false when the stream has ended.
    bool fill(StreamRecord& stream);
    void fail(StreamRecord& stream, Error error);

    std::shared_ptr<Core> core_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::vector<std::shared_ptr<StreamRecord>> pending_;
    std::vector<StreamError> errors_;
    std::jthread thread_;
};

}  // namespace engine::audio::detail
