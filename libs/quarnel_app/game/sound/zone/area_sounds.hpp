// The two catalogs that tie places and races to sounds, read once at start-up and kept for the
// whole run: what music, intro, ambience and reverb presets an area has (resolved up its parent
// chain), and the stinger each race hears when it explores a new area.
#pragma once

#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/area_sound.hpp"
#include "quarnel_formats/game_sound_tables.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::sound::zone {

// AreaTable, ZoneMusic, ZoneIntroMusicTable and SoundAmbience. Absent without game data or when
// the tables failed to load.
struct AreaSounds {
    quarnel_formats::area_sound::AreaSoundCatalog catalog;
};

// Race id → SoundEntries id of the exploration stinger (ChrRaces). Absent without game data or
// when the table failed to load.
struct ExplorationSounds {
    quarnel_formats::race_sound::ExplorationSoundCatalog catalog;
};

// Start-up, after AssetSet: loads both catalogs, each on its own, inserting each only when it
// loaded. Does nothing without WorldAssets.
void load_area_sounds(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::sound::zone
