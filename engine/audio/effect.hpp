// The interface through which the program puts its own processing (meters, limiters, taps) into a
// track's chain of effects.
#pragma once

#include <cstdint>
#include <span>

#include "engine/audio/frame.hpp"

namespace engine::audio {

// An effect rewrites a block of stereo frames in place. Every call comes from the render thread:
// an implementation must neither allocate, lock nor block in `process` (size buffers in `init` and
// `on_change_sample_rate`, and talk to the main thread through atomics).
class Effect {
public:
    virtual ~Effect() = default;
    // Once, with the output's sample rate, before the first block.
    virtual void init(std::uint32_t /*sample_rate*/) {}
    // When the output's sample rate changes between blocks.
    virtual void on_change_sample_rate(std::uint32_t /*sample_rate*/) {}
    // One block (at most CHUNK_FRAMES frames; may be empty); `dt` is the block's length in seconds.
    virtual void process(std::span<Frame> frames, double dt) = 0;
};

}  // namespace engine::audio
