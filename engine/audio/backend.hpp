// The seam between the audio engine and the output: the program supplies a Backend, the engine
// hands it a Renderer, and the backend pulls rendered blocks from it (usually on a thread of its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/error.hpp"

namespace engine::audio {

namespace detail {
struct Core;
}

// The render side of an engine instance. It is used from one thread at a time (the backend may move
// it to its render thread); none of its operations allocates or locks.
class Renderer {
public:
    explicit Renderer(std::shared_ptr<detail::Core> core);
    ~Renderer();
    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;

    // The output's sample rate changed: effects, the reverb and the sounds' resampling follow it
    // from the next block on.
    void on_change_sample_rate(std::uint32_t sample_rate);
    // Before each `process`: takes the main thread's latest commands.
    void on_start_processing();
    // Fills `out` (interleaved, `channels` samples per frame) with the next frames of the mix. Two
    // channels get left and right; one gets their mean; beyond two, the others are silent.
    void process(std::span<float> out, std::size_t channels);

private:
    std::shared_ptr<detail::Core> core_;
};

// The output the program supplies. The engine calls `setup` once, then `start` once; after that the
// backend owns the renderer and drives it.
class Backend {
public:
    virtual ~Backend() = default;
    // Prepares the output; returns its sample rate. `internal_buffer_frames` is the renderer's chunk
    // size, for backends that want to match it.
    virtual Result<std::uint32_t> setup(std::size_t internal_buffer_frames) = 0;
    // Takes the renderer and starts pulling from it.
    virtual Result<void> start(std::unique_ptr<Renderer> renderer) = 0;
};

}  // namespace engine::audio
