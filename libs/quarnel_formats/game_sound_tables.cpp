/*
 * Loads sound-related DBC tables from the patch chain into small lookup structures. The loaders
 * share one pattern: declare the columns, parse the table, return any error at once, then keep the
 * rows whose needed cells are integers. Rows that fail a check are skipped without an error. The
 * catalogs are plain maps filled once by their loader, and their lookups report a missing id as
 * null or an empty optional.
 */
#include "quarnel_formats/game_sound_tables.hpp"

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats {

using dbc::FieldType;
using rows::is_int;
using rows::u32_or;

namespace {

// Columns are named f0, f1 and so on, so rows are read by position alone. The listed positions
// become strings and the rest U32; the count has to cover the table's full width, not just the
// columns used.
dbc::Schema f_schema(std::string_view table, size_t n, std::initializer_list<size_t> strings = {}) {
    dbc::Schema s{std::string(table)};
    for (size_t c = 0; c < n; ++c) {
        bool text = false;
        for (size_t t : strings) text = text || t == c;
        s.add_field(fmt::format("f{}", c), text ? FieldType::String : FieldType::U32);
    }
    return s;
}

engine::Result<dbc::RecordSet> read(const chain::Chain& chain, std::string_view file, dbc::Schema schema,
                                    std::string_view context) {
    // Taken before the schema is moved into the call below.
    std::string name = schema.name();
    return rows::read_table(chain, fmt::format("DBFilesClient\\{}", file), std::move(schema), name, context);
}

}  // namespace

namespace sound_provider {

// The pointer refers into the map, so it must not outlive the catalog.
const SoundProvider* SoundProviderCatalog::get(uint32_t id) const {
    auto it = providers.find(id);
    return it == providers.end() ? nullptr : &it->second;
}

engine::Result<SoundProviderCatalog> load_sound_provider_catalog(const chain::Chain& chain) {
    auto s = rows::schema_of("SoundProviderPreferences",
                             {{"ID"}, {"Description", FieldType::String}, {"Flags"}, {"EAXEnvironmentSelection"},
                              {"EAXDecayTime", FieldType::F32}, {"EAX2EnvironmentSize", FieldType::F32},
                              {"EAX2EnvironmentDiffusion", FieldType::F32}, {"EAX2Room"}, {"EAX2RoomHF"},
                              {"EAX2DecayHFRatio", FieldType::F32}, {"EAX2Reflections"},
                              {"EAX2ReflectionsDelay", FieldType::F32}, {"EAX2Reverb"},
                              {"EAX2ReverbDelay", FieldType::F32}, {"EAX2RoomRolloff", FieldType::F32},
                              {"EAX2AirAbsorption", FieldType::F32}, {"EAX3RoomLF"}, {"EAX3DecayLFRatio"},
                              {"EAX3EchoTime"}, {"EAX3EchoDepth"}, {"EAX3ModulationTime"}, {"EAX3ModulationDepth"},
                              {"EAX3HFReference"}, {"EAX3LFReference"}});
    auto set = read(chain, "SoundProviderPreferences.dbc", std::move(s), "reading SoundProviderPreferences.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    SoundProviderCatalog out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        // The numbers below are positions in the schema above. Columns 3, 11 and those from 13 on
        // are declared to describe the row but are not copied.
        SoundProvider p;
        p.id = r[0].raw;
        p.description = rows::text_or_empty(*set, r, 1);
        p.flags = u32_or(r, 2);
        p.eax_decay_time = rows::f32_or(r, 4, 0.0f);
        p.eax2_environment_size = rows::f32_or(r, 5, 1.0f);
        p.eax2_environment_diffusion = rows::f32_or(r, 6, 1.0f);
        p.eax2_room = u32_or(r, 7);
        p.eax2_room_hf = u32_or(r, 8);
        p.eax2_decay_hf_ratio = rows::f32_or(r, 9, 1.0f);
        p.eax2_reflections = u32_or(r, 10);
        p.eax2_reverb = u32_or(r, 12);
        out.providers.insert_or_assign(p.id, std::move(p));
    }
    return out;
}

}  // namespace sound_provider

namespace sound_water {

// The low two bits select the sound type and the next two the fluid speed, which stays unshifted:
// 0x6 looks up (2, 4). Higher bits are ignored.
std::optional<uint32_t> WaterSoundCatalog::kit_for_nibble(uint8_t nibble) const {
    auto it = water_kits.find({nibble & 0x3u, nibble & 0xCu});
    if (it == water_kits.end()) return std::nullopt;
    return it->second;
}

engine::Result<WaterSoundCatalog> load_water_sound_catalog(const chain::Chain& chain) {
    // This table's read failure goes out as the chain reports it, without a context of its own.
    auto bytes = chain.read("DBFilesClient\\SoundWaterType.dbc");
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    auto set = dbc::parse(*bytes, rows::schema_of("SoundWaterType", {{"ID"}, {"SoundType"}, {"FluidSpeed"}, {"SoundEntriesID"}}),
                          "SoundWaterType");
    if (!set) return std::unexpected(std::move(set.error()));
    WaterSoundCatalog out;
    for (const dbc::Record r : set->records()) {
        // A zero sound id is left out, so the lookup reports no kit instead of kit 0.
        if (r.size() < 4 || !is_int(r, 1) || !is_int(r, 2) || !is_int(r, 3) || r[3].raw == 0) continue;
        // The fluid speed is stored as the table has it, so only rows with 0, 4, 8 or 12 there can
        // be reached through kit_for_nibble. A repeated pair keeps the last row.
        out.water_kits.insert_or_assign({r[1].raw, r[2].raw}, r[3].raw);
    }
    return out;
}

}  // namespace sound_water

namespace vocal_ui_sounds {

// Returns a list in table order instead of a map, so rows with repeated ids are all kept.
engine::Result<std::vector<VocalUiSound>> load_vocal_ui_sounds(const chain::Chain& chain) {
    auto set = read(chain, "VocalUISounds.dbc", f_schema("VocalUISounds", 7), "reading DBFilesClient\\VocalUISounds.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    std::vector<VocalUiSound> out;
    for (const dbc::Record r : set->records()) {
        // The second column must be below 68; rows with a larger value are dropped, so users of
        // the list can rely on that bound.
        if (r.size() < 3 || !is_int(r, 0) || !is_int(r, 1) || !is_int(r, 2) || r[1].raw >= 68) continue;
        out.push_back({r[0].raw, r[1].raw, r[2].raw, {u32_or(r, 3), u32_or(r, 4), u32_or(r, 5), u32_or(r, 6)}});
    }
    return out;
}

}  // namespace vocal_ui_sounds

namespace race_sound {

// An empty result covers both a race without a row and one whose sound column is 0, since the
// loader does not store zeros.
std::optional<uint32_t> ExplorationSoundCatalog::kit(uint32_t race) const {
    auto it = race_kits.find(race);
    if (it == race_kits.end()) return std::nullopt;
    return it->second;
}

engine::Result<ExplorationSoundCatalog> load_exploration_sound_catalog(const chain::Chain& chain) {
    // The table is 29 columns wide although only columns 0 and 3 are used.
    auto set = read(chain, "ChrRaces.dbc", f_schema("ChrRaces", 29, {15, 26, 27, 28}), "reading DBFilesClient\\ChrRaces.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    ExplorationSoundCatalog out;
    for (const dbc::Record r : set->records()) {
        if (r.size() >= 4 && is_int(r, 0) && is_int(r, 3) && r[3].raw != 0) out.race_kits.insert_or_assign(r[0].raw, r[3].raw);
    }
    return out;
}

}  // namespace race_sound

namespace npc_greeting {

// Goes from display id to sound id to greeting, and gives null when either step finds nothing.
const NpcGreeting* NpcGreetingCatalog::for_display(uint32_t display_id) const {
    auto id = display_sounds.find(display_id);
    if (id == display_sounds.end()) return nullptr;
    auto it = greetings.find(id->second);
    return it == greetings.end() ? nullptr : &it->second;
}

engine::Result<NpcGreetingCatalog> load_npc_greeting_catalog(const chain::Chain& chain) {
    NpcGreetingCatalog out;
    auto sounds = read(chain, "NPCSounds.dbc", f_schema("NPCSounds", 5), "reading NPCSounds.dbc");
    if (!sounds) return std::unexpected(std::move(sounds.error()));
    for (const dbc::Record r : sounds->records()) {
        // Column 0 is the key that the display table's column 11 refers to; columns 1 to 3 become
        // the greeting, and column 4 is not read.
        if (is_int(r, 0)) out.greetings.insert_or_assign(r[0].raw, NpcGreeting{{u32_or(r, 1), u32_or(r, 2), u32_or(r, 3)}});
    }
    auto displays = read(chain, "CreatureDisplayInfo.dbc", f_schema("CreatureDisplayInfo", 12),
                         "reading CreatureDisplayInfo.dbc");
    if (!displays) return std::unexpected(std::move(displays.error()));
    for (const dbc::Record r : displays->records()) {
        // Displays with sound id 0 get no entry. Whether the id exists among the greetings is not
        // checked here, so a dangling one shows up as null in for_display.
        if (r.size() >= 12 && is_int(r, 0) && is_int(r, 11) && r[11].raw != 0) {
            out.display_sounds.insert_or_assign(r[0].raw, r[11].raw);
        }
    }
    return out;
}

}  // namespace npc_greeting

}  // namespace quarnel_formats
