// The decoding thread of streams.
#include "engine/audio/stream_worker.hpp"

#include <chrono>
#include <cmath>

#include <pthread.h>

namespace engine::audio::detail {

namespace {
// How often the thread looks at the rings when nothing wakes it.
constexpr auto DECODE_POLL = std::chrono::milliseconds(2);

// Turns seconds into a frame index, rounding down: 0.5 s at 44,100 Hz is frame 22,050.
std::uint64_t decode_frame_at(double seconds, std::uint32_t rate) {
    const double frame = seconds * static_cast<double>(rate);
    // Written as a negated comparison so that NaN lands here too, along with zero and negative
    // times.
    if (!(frame > 0.0)) return 0;
    // Converting a double too large for the integer is undefined, so huge times saturate. As a
    // loop end, this value means the same as no end.
    if (frame >= 9.0e18) return UINT64_MAX;
    return static_cast<std::uint64_t>(frame);
}
}  // namespace

// The rate is read from the member, because d has already been moved from; the member decoder must
// therefore be declared before sample_rate.
StreamRecord::StreamRecord(std::unique_ptr<StreamDecoder> d, SoundSettings s,
                           std::pair<SpscProducer<StreamChunk>, SpscConsumer<StreamChunk>> ring)
    : decoder(std::move(d)),
      settings(std::move(s)),
      sample_rate(decoder ? decoder->sample_rate() : 0),
      producer(std::move(ring.first)),
      consumer(std::move(ring.second)) {}

// The thread starts inside the initializer list and uses the mutex, the condition and the queues
// at once. That works because thread_ is the last member declared, and it is also why it is joined
// before they are destroyed.
DecodeWorker::DecodeWorker(std::shared_ptr<Core> core)
    : core_(std::move(core)), thread_([this](std::stop_token stop) { run(stop); }) {
    // Linux takes at most 15 characters here.
    pthread_setname_np(thread_.native_handle(), "audio-decode");
}

DecodeWorker::~DecodeWorker() {
    thread_.request_stop();
    wake_.notify_all();
}

// Only queues the stream; run moves it to its own list on the next wake. The lock is released
// before notifying, so the woken thread need not wait for it.
void DecodeWorker::add(std::shared_ptr<StreamRecord> stream) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(stream));
    }
    wake_.notify_all();
}

std::vector<StreamError> DecodeWorker::drain() {
    std::lock_guard lock(mutex_);
    return std::exchange(errors_, {});
}

// Takes mutex_, so it must not be called with the lock held. The error is queued before ended is
// released, so a reader that acquires ended as true can already drain it.
void DecodeWorker::fail(StreamRecord& stream, Error error) {
    {
        std::lock_guard lock(mutex_);
        errors_.push_back(StreamError{SoundHandle(core_, stream.slot, stream.generation), std::move(error)});
    }
    stream.ended.store(true, std::memory_order_release);
}

bool DecodeWorker::fill(StreamRecord& s) {
    StreamDecoder& decoder = *s.decoder;
    const std::uint32_t rate = s.sample_rate;
    // The first seek is left to the first fill, so that it runs on the decoding thread.
    if (!s.seeked) {
        s.seeked = true;
        s.cursor = decode_frame_at(s.settings.start_position, rate);
        if (s.cursor > 0) {
            if (auto r = decoder.seek(s.cursor); !r) {
                fail(s, std::move(r.error()).with_context("seeking to the start position"));
                return false;
            }
        }
    }
    const bool looping = s.settings.loop_region.has_value();
    const std::uint64_t loop_start = looping ? decode_frame_at(s.settings.loop_region->start, rate) : 0;
    std::uint64_t loop_end = UINT64_MAX;
    if (looping && s.settings.loop_region->end) loop_end = decode_frame_at(*s.settings.loop_region->end, rate);
    bool wrapped_empty = false;  // a wrap that found nothing to play: the region is empty
    StreamChunk chunk;
    while (s.producer.slots() > 0) {
        std::size_t want = STREAM_CHUNK_FRAMES;
        // Shortens the read so that no chunk crosses the loop end: at frame 2900 with an end of
        // 3000, at most 100 frames are asked for.
        if (looping && s.cursor < loop_end) want = static_cast<std::size_t>(std::min<std::uint64_t>(want, loop_end - s.cursor));
        std::size_t got = 0;
        if (!(looping && s.cursor >= loop_end)) {
            auto r = decoder.read(std::span<Frame>(chunk.frames.data(), want));
            if (!r) {
                fail(s, std::move(r.error()).with_context("decoding the stream"));
                return false;
            }
            got = *r;
        }
        // Nothing was read: either the decoder has run out or the cursor has reached the loop end.
        // A second empty result straight after a wrap ends the stream, which would otherwise seek
        // in circles forever.
        if (got == 0) {
            if (!looping || wrapped_empty || loop_start >= loop_end) {
                s.ended.store(true, std::memory_order_release);
                return false;
            }
            if (auto r = decoder.seek(loop_start); !r) {
                fail(s, std::move(r.error()).with_context("seeking to the loop start"));
                return false;
            }
            s.cursor = loop_start;
            wrapped_empty = true;
            continue;
        }
        wrapped_empty = false;
        // Chunks carry their place in the source, so the number jumps back after a wrap.
        chunk.start_frame = s.cursor;
        chunk.count = static_cast<std::uint32_t>(got);
        s.cursor += got;
        (void)s.producer.push(chunk);
    }
    return true;
}

void DecodeWorker::run(std::stop_token stop) {
    std::vector<std::shared_ptr<StreamRecord>> streams;
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(mutex_);
            // Without streams there is nothing to poll for: sleep until one comes.
            if (streams.empty()) wake_.wait(lock, stop, [&] { return !pending_.empty(); });
            else wake_.wait_for(lock, stop, DECODE_POLL, [&] { return !pending_.empty(); });
            for (auto& s : pending_) streams.push_back(std::move(s));
            pending_.clear();
        }
        for (std::size_t i = 0; i < streams.size();) {
            StreamRecord& s = *streams[i];
            if (s.released.load(std::memory_order_acquire)) {
                // The last stream takes the freed place, so i stays put to look at it next.
                streams[i] = std::move(streams.back());
                streams.pop_back();
                continue;
            }
            // Relaxed is enough: fill and fail set the flag on this same thread. An ended stream
            // stays in the list until it is released.
            if (!s.ended.load(std::memory_order_relaxed)) (void)fill(s);
            ++i;
        }
    }
}

}  // namespace engine::audio::detail
