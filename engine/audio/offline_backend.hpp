// A backend without a device: it keeps the renderer and renders on request, for tests and offline
// renders of the mix.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/backend.hpp"
#include "engine/audio/frame.hpp"

namespace engine::audio {

// The side the caller keeps to pull frames from the renderer the engine started.
class OfflineOutput {
public:
    [[nodiscard]] bool started() const { return renderer_ != nullptr; }
    // Takes the latest commands, then renders `frames` frames.
    std::vector<Frame> render(std::size_t frames);
    void change_sample_rate(std::uint32_t sample_rate);
    [[nodiscard]] Renderer* renderer() { return renderer_.get(); }

private:
    friend class OfflineBackend;
    std::unique_ptr<Renderer> renderer_;
};

class OfflineBackend final : public Backend {
public:
    explicit OfflineBackend(std::uint32_t sample_rate)
        : sample_rate_(sample_rate), output_(std::make_shared<OfflineOutput>()) {}
    Result<std::uint32_t> setup(std::size_t /*internal_buffer_frames*/) override { return sample_rate_; }
    Result<void> start(std::unique_ptr<Renderer> renderer) override;
    [[nodiscard]] std::shared_ptr<OfflineOutput> output() const { return output_; }

private:
    std::uint32_t sample_rate_;
    std::shared_ptr<OfflineOutput> output_;
};

}  // namespace engine::audio
