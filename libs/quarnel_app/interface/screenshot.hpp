// Screenshots: every Screenshot() ask of the interface becomes one capture of the primary window,
// written as an RGB PNG into the per-user Screenshots folder off the main thread; the interface hears
// how each ended. A capture never overwrites a file already on disk.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/app/plugin.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"

namespace engine {
struct Image;
}

namespace quarnel_app::screenshot {

struct Outcome {
    bool saved = false;
    std::string text;  // the written path, or the failure's message
};

struct ScreenshotState {
    ScreenshotState();
    explicit ScreenshotState(std::pair<engine::Sender<Outcome>, engine::Receiver<Outcome>> ends);
    engine::Sender<Outcome> tx;
    engine::Receiver<Outcome> rx;
    int64_t last_second = std::numeric_limits<int64_t>::min();
    uint32_t same_second = 0;
    uint32_t asked = 0;
};

// "ScrnShot_MMDDYY_HHMMSS.png" in UTC; the n-th capture of one second (n ≥ 2) adds "_n".
std::string file_name(int64_t unix_seconds, uint32_t number_in_second);

// The name for a capture at `unix_seconds`, counting captures within one second.
std::string next_name(ScreenshotState& state, int64_t unix_seconds);

// Writes the PNG at `folder`/`name`, or, when a file of that name exists already (another process, a
// clock step), at the next free number of that second. Answers the path written.
std::expected<std::filesystem::path, std::string> write_new_file(const std::filesystem::path& folder,
                                                                 int64_t unix_seconds, uint32_t number_in_second,
                                                                 std::span<const uint8_t> png);

// 8-bit RGB from a captured RGBA8 frame (alpha dropped); an error text for any other shape.
std::expected<std::vector<uint8_t>, std::string> to_rgb(const engine::Image& frame);

// Captures the primary window once and writes it to `path` as an RGB PNG, replacing the file; a
// capture that cannot be saved is logged as a warning under `target`, its line led by `prefix`.
void capture_primary_to(engine::Commands& commands, std::string path, engine::log::Target target,
                        std::string_view prefix);

struct ScreenshotPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::screenshot::ScreenshotPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::screenshot
