/*
 * Loads four DBC tables into maps keyed by row ID and answers which sounds apply to an area.
 * load_area_sound_catalog reads the tables one after another and gives up at the first that fails,
 * so a caller gets a full catalog or an error. Areas refer to the other tables by ID, and those
 * references are not checked while loading. resolve follows them later, climbing from an area to
 * its parents, and hands out pointers into the catalog's own maps.
 */
#include "quarnel_formats/area_sound.hpp"

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::area_sound {

namespace {

using dbc::FieldType;
using rows::is_int;
using rows::u32_or;

// The pointer leads to the map's own element: it survives later inserts, but not the removal of
// that entry or the end of the map.
template <class Map>
const typename Map::mapped_type* find(const Map& map, uint32_t id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

engine::Result<dbc::RecordSet> read(const chain::Chain& chain, std::string_view file, dbc::Schema schema) {
    const std::string path = fmt::format("DBFilesClient\\{}", file);
    // Copied before the call, because schema is moved from in the same argument list and the order
    // of evaluation is not fixed.
    std::string name = schema.name();
    return rows::read_table(chain, path, std::move(schema), name, fmt::format("reading {}", path));
}

// Counts the starting area too. It also ends the climb when parents form a loop: two areas naming
// each other are visited 8 times in total, then resolve returns.
constexpr int kMaxChain = 8;

}  // namespace

const AreaEntry* AreaSoundCatalog::area(uint32_t id) const { return find(areas, id); }
const ZoneMusicEntry* AreaSoundCatalog::zone_music(uint32_t id) const { return find(zone_musics, id); }
const ZoneIntroEntry* AreaSoundCatalog::intro(uint32_t id) const { return find(intros, id); }
const SoundAmbienceEntry* AreaSoundCatalog::ambience_row(uint32_t id) const { return find(ambiences, id); }

// The name and the three pointers in the result refer to this catalog's storage, so the catalog
// must outlive them. The name is the requested area's own, never a parent's.
std::optional<ResolvedAreaSound> AreaSoundCatalog::resolve(uint32_t area_id) const {
    const AreaEntry* a = area(area_id);
    if (!a) return std::nullopt;
    ResolvedAreaSound out;
    out.name = a->name;
    for (int visited = 0; a && visited < kMaxChain; ++visited) {
        // An ID without a row leaves the pointer null, so the search goes on. If an area names
        // music 50, which has no row, and its parent names 60, which has one, the result is 60.
        if (!out.zone_music && a->zone_music != 0) out.zone_music = zone_music(a->zone_music);
        if (!out.intro && a->intro != 0) out.intro = intro(a->intro);
        if (!out.ambience && a->ambience != 0) out.ambience = ambience_row(a->ambience);
        if (out.sound_provider_pref == 0) out.sound_provider_pref = a->sound_provider_pref;
        if (out.sound_provider_pref_underwater == 0) out.sound_provider_pref_underwater = a->sound_provider_pref_underwater;
        if (a->parent == 0) break;
        // A parent ID without a row makes this null, which ends the loop with whatever was found
        // so far.
        a = area(a->parent);
    }
    return out;
}

engine::Result<AreaSoundCatalog> load_area_sound_catalog(const chain::Chain& chain) {
    AreaSoundCatalog cat;
    auto as = rows::schema_of("AreaTable", {{"ID"},
                                            {"ContinentID"},
                                            {"ParentAreaID"},
                                            {"AreaBit"},
                                            {"Flags"},
                                            {"SoundProviderPref"},
                                            {"SoundProviderPrefUnderwater"},
                                            {"AmbienceID"},
                                            {"ZoneMusic"},
                                            {"IntroSound"},
                                            {"ExplorationLevel"},
                                            {"AreaName", FieldType::String}});
    // These bring the schema from 12 to 25 fields; nothing below reads them.
    for (int c = 12; c <= 24; ++c) as.add_field(fmt::format("_pad{}", c), FieldType::U32);
    auto areas = read(chain, "AreaTable.dbc", std::move(as));
    if (!areas) return std::unexpected(std::move(areas.error()));
    for (const dbc::Record r : areas->records()) {
        if (!is_int(r, 0)) continue;
        // The values follow the member order of AreaEntry, not the column order: after name and ID
        // come columns 2, 7, 8, 9, 5 and 6. The numbers share one type, so a swapped pair would
        // still compile.
        AreaEntry e{rows::text_or_empty(*areas, r, 11), r[0].raw, u32_or(r, 2), u32_or(r, 7), u32_or(r, 8),
                    u32_or(r, 9), u32_or(r, 5), u32_or(r, 6)};
        // A later row with the same ID replaces the earlier one.
        cat.areas.insert_or_assign(e.id, std::move(e));
    }
    auto music = read(chain, "ZoneMusic.dbc",
                      rows::schema_of("ZoneMusic", {{"ID"},
                                                    {"SetName", FieldType::String},
                                                    {"SilenceMinDay"},
                                                    {"SilenceMinNight"},
                                                    {"SilenceMaxDay"},
                                                    {"SilenceMaxNight"},
                                                    {"SoundDay"},
                                                    {"SoundNight"}}));
    if (!music) return std::unexpected(std::move(music.error()));
    for (const dbc::Record r : music->records()) {
        if (!is_int(r, 0)) continue;
        ZoneMusicEntry e{rows::text_or_empty(*music, r, 1), u32_or(r, 2), u32_or(r, 3), u32_or(r, 4),
                         u32_or(r, 5), u32_or(r, 6), u32_or(r, 7), r[0].raw};
        cat.zone_musics.insert_or_assign(e.id, std::move(e));
    }
    auto intros = read(chain, "ZoneIntroMusicTable.dbc",
                       rows::schema_of("ZoneIntroMusicTable", {{"ID"}, {"Name", FieldType::String}, {"SoundID"},
                                                               {"Priority"}, {"MinDelayMinutes"}}));
    if (!intros) return std::unexpected(std::move(intros.error()));
    for (const dbc::Record r : intros->records()) {
        // Column 1, the name, is declared to keep the later columns in place but is not stored.
        if (is_int(r, 0)) cat.intros.insert_or_assign(r[0].raw, ZoneIntroEntry{r[0].raw, u32_or(r, 2), u32_or(r, 3), u32_or(r, 4)});
    }
    auto amb = read(chain, "SoundAmbience.dbc", rows::schema_of("SoundAmbience", {{"ID"}, {"AmbienceDay"}, {"AmbienceNight"}}));
    if (!amb) return std::unexpected(std::move(amb.error()));
    for (const dbc::Record r : amb->records()) {
        if (is_int(r, 0)) cat.ambiences.insert_or_assign(r[0].raw, SoundAmbienceEntry{u32_or(r, 1), u32_or(r, 2), r[0].raw});
    }
    return cat;
}

}  // namespace quarnel_formats::area_sound
