// The graphics settings observer: every change of a display or graphics setting becomes the field
// of the resource that reads it (the display configuration, the view distances and multisampling,
// the full-screen effects, the texture filter, ground clutter, weather, particles and the
// spell-effect level), and the linked detail settings are kept consistent with each other. Beside
// it, the console command for the ground-clutter cutout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
struct Cvars;
}  // namespace quarnel_app::cvars
namespace quarnel_app::console {
struct ConsoleEcho;
}
namespace quarnel_app::entities::dest_fx {
struct SpellEffectLevel;
}
namespace quarnel_assets {
struct TexFilterSetting;
}
namespace quarnel_world::view {
struct ViewDistance;
struct MsaaSetting;
struct MsaaFormats;
}  // namespace quarnel_world::view
namespace quarnel_world::ffx_glow {
struct FfxSwitches;
}
namespace quarnel_world::terrain {
struct ClutterConfig;
}
namespace quarnel_world::weather {
struct WeatherState;
}
namespace quarnel_world::particles {
struct ParticleTuning;
}

namespace quarnel_app::video {

struct VideoConfig;

inline constexpr std::string_view kDetailDoodadAlphaCommand = "detailDoodadAlpha";
inline constexpr std::string_view kDetailDoodadAlphaHelp = "The ground-clutter cutout reference, 0-255 (128 = the default).";

// A count setting (multisampling, anisotropy): the number toward zero within 32 bits, then 0 as 1
// and anything above 16 as 16.
uint32_t sample_count(float number);
// The particle density of a spell-effect level (already clamped to 0-2).
float particle_density_for(int32_t level);

// Everything the observer may write; each is optional, so a run without the world's plug-ins
// still takes the settings it has readers for.
struct GraphicsTargets {
    engine::Option<engine::ResMut<VideoConfig>> config;
    engine::Option<engine::ResMut<quarnel_world::view::ViewDistance>> view;
    engine::Option<engine::ResMut<quarnel_world::view::MsaaSetting>> msaa;
    engine::Option<engine::Res<quarnel_world::view::MsaaFormats>> msaa_formats;
    engine::Option<engine::ResMut<quarnel_world::ffx_glow::FfxSwitches>> ffx;
    engine::Option<engine::ResMut<quarnel_assets::TexFilterSetting>> filter;
    engine::Option<engine::ResMut<quarnel_world::terrain::ClutterConfig>> clutter;
    engine::Option<engine::ResMut<quarnel_world::weather::WeatherState>> weather;
    engine::Option<engine::ResMut<quarnel_world::particles::ParticleTuning>> particles;
    engine::Option<engine::ResMut<entities::dest_fx::SpellEffectLevel>> spell_effects;
    engine::Option<engine::ResMut<console::ConsoleEcho>> echo;
    engine::Option<engine::ResMut<cvars::Cvars>> cvars;
    using bundle = engine::Bundle<decltype(config), decltype(view), decltype(msaa), decltype(msaa_formats), decltype(ffx),
                                  decltype(filter), decltype(clutter), decltype(weather), decltype(particles),
                                  decltype(spell_effects), decltype(echo), decltype(cvars)>;
};

// Observer of `CvarChanged` (names in any ASCII case; names it does not know are ignored).
void on_cvar(engine::Trigger<cvars::CvarChanged> change, GraphicsTargets targets);

// The console command: with a number 0-255 as its first word, sets the cutout reference to it ÷ 255;
// otherwise tells the current value and the usage.
std::vector<std::string> detail_doodad_alpha(engine::World& world, std::string_view rest);

}  // namespace quarnel_app::video
