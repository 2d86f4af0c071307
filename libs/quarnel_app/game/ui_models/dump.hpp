// Developer aids: one picture of an off-screen render target per run, switched on by an
// environment variable. QUARNEL_TILE_DUMP ("path:seconds") writes the model-tile atlas,
// QUARNEL_BOOTH_DUMP ("booth:path:seconds") one portrait booth's target. The capture comes through
// the engine's screenshot request; its 16-bit float pixels are turned into 8-bit sRGB and saved in
// the format the file name's extension names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/game/ui_models/tiles.hpp"

namespace quarnel_app::ui_models {

struct TileDumpSetting {
    std::string path;
    double seconds = 0;
    bool operator==(const TileDumpSetting&) const = default;
};
struct BoothDumpSetting {
    std::string booth;
    std::string path;
    double seconds = 0;
    bool operator==(const BoothDumpSetting&) const = default;
};

// The settings as the variables' texts give them; none (the dump is off) when a colon is missing
// or the seconds are not a number. The tile form splits at the last colon (a path may hold a drive
// letter), the booth form at the first two.
[[nodiscard]] std::optional<TileDumpSetting> parse_tile_dump(std::string_view text);
[[nodiscard]] std::optional<BoothDumpSetting> parse_booth_dump(std::string_view text);
// The same from the environment, read once.
[[nodiscard]] std::optional<TileDumpSetting> tile_dump_setting();
[[nodiscard]] std::optional<BoothDumpSetting> booth_dump_setting();

// A captured RGBA 16-bit float target as RGBA 8-bit sRGB (colour encoded, alpha linear), pixel for
// pixel; none for another format or no pixels.
[[nodiscard]] std::optional<engine::Image> encode_target_readback(const engine::Image& captured);

// The observer's work: converts the capture and saves it at `path`, each outcome logged under the
// variable's name.
void write_target_dump(const engine::Image& captured, const std::string& path, std::string_view variable);

// Whether a dump's delay has passed on the real clock (never paused), counted from the
// application's start: the dump waits while the delay is greater than the running time. Without a
// clock it never passes.
[[nodiscard]] bool delay_passed(double seconds, const engine::Option<engine::Res<engine::RealTime>>& clock);

// Asks for one capture of `image` (a render-target image, scale 1) and writes it at `path` when it
// arrives.
void shoot_target(engine::Commands& commands, const engine::Handle<engine::Image>& image, std::string path,
                  std::string_view variable);

// Every frame after the tile driver: once the delay has passed and the atlas exists, shoots it.
void dump_atlas(engine::Commands commands, engine::Res<UiModelTiles> tiles, engine::Option<engine::Res<engine::RealTime>> clock,
                engine::Local<bool> done);

}  // namespace quarnel_app::ui_models
