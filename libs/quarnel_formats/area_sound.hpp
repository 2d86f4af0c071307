// The soundscape's area tables: zone music, intro music and ambience named by each area
// (AreaTable.dbc, ZoneMusic.dbc, ZoneIntroMusicTable.dbc, SoundAmbience.dbc), resolved for an
// area from itself or its nearest parent that names one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/error.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::area_sound {

struct AreaEntry {
    std::string name;
    uint32_t id = 0, parent = 0, ambience = 0, zone_music = 0, intro = 0;
    uint32_t sound_provider_pref = 0, sound_provider_pref_underwater = 0;
};
struct ZoneMusicEntry {
    std::string set_name;
    uint32_t silence_min_day = 0, silence_min_night = 0, silence_max_day = 0, silence_max_night = 0;
    uint32_t sound_day = 0, sound_night = 0, id = 0;
};
struct ZoneIntroEntry {
    uint32_t id = 0, sound_id = 0, priority = 0, min_delay_minutes = 0;
};
struct SoundAmbienceEntry {
    uint32_t day = 0, night = 0, id = 0;
};

struct ResolvedAreaSound {
    std::string_view name;
    const ZoneMusicEntry* zone_music = nullptr;
    const ZoneIntroEntry* intro = nullptr;
    const SoundAmbienceEntry* ambience = nullptr;
    uint32_t sound_provider_pref = 0;
    uint32_t sound_provider_pref_underwater = 0;
};

class AreaSoundCatalog {
public:
    [[nodiscard]] const AreaEntry* area(uint32_t id) const;
    [[nodiscard]] const ZoneMusicEntry* zone_music(uint32_t id) const;
    [[nodiscard]] const ZoneIntroEntry* intro(uint32_t id) const;
    [[nodiscard]] const SoundAmbienceEntry* ambience_row(uint32_t id) const;
    // The area and at most 7 ancestors, each sound from the nearest that names an existing row.
    [[nodiscard]] std::optional<ResolvedAreaSound> resolve(uint32_t area_id) const;

    std::unordered_map<uint32_t, AreaEntry> areas;
    std::unordered_map<uint32_t, ZoneMusicEntry> zone_musics;
    std::unordered_map<uint32_t, ZoneIntroEntry> intros;
    std::unordered_map<uint32_t, SoundAmbienceEntry> ambiences;
};

engine::Result<AreaSoundCatalog> load_area_sound_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::area_sound
