// Whether the camera stands inside a building whose WMO area row gives it sounds of its own, and
// that row's sound fields: the zone audio plays the interior's music, intro and bed in place of
// the zone's, and the reverb takes the interior's preset.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"

namespace engine {
class App;
}
namespace quarnel_formats::wmo_area {
struct WmoArea;
}

namespace quarnel_app::sound::interior {

// The sound fields of a WMO area row, each an id (0: not given).
struct InteriorSounds {
    uint32_t sound_provider = 0;             // SoundProviderPreferences
    uint32_t sound_provider_underwater = 0;  // SoundProviderPreferences, while submerged
    uint32_t ambience = 0;                   // SoundAmbience
    uint32_t zone_music = 0;                 // ZoneMusic
    uint32_t intro_sound = 0;                // ZoneIntroMusicTable
    bool operator==(const InteriorSounds&) const = default;
};

// None outside, or inside a building without a WMO area row.
struct CurrentInterior {
    std::optional<InteriorSounds> sounds;
    bool operator==(const CurrentInterior&) const = default;
};

[[nodiscard]] InteriorSounds sounds_of(const quarnel_formats::wmo_area::WmoArea& row);

// The value CurrentInterior takes for the camera's row this frame, logged; none when it keeps its
// value (so an unchanged place is not marked changed).
[[nodiscard]] std::optional<CurrentInterior> next_interior(const CurrentInterior& current,
                                                           const std::optional<quarnel_formats::wmo_area::WmoArea>& row);

// Every frame while the world's audio is live: the camera's WMO area row through the world point
// queries, into CurrentInterior.
void resolve_interior(engine::World& world);
// On leaving the world.
void leave_world(engine::ResMut<CurrentInterior> current);

// Inserts CurrentInterior (none) unless present; Update, WorldStage::Present after WmoPvsSet,
// under world_audio_live: resolve_interior; OnExit(InWorld): leave_world.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::interior
