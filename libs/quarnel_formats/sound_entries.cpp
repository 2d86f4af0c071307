/*
 * Turns sound table rows into kits and indexes them by id and by lower-cased name.
 * load_sound_kit_catalog reads the table, passes each row through sound_kit_from and gives the
 * resulting list to from_kits, which picks the ghost and underwater kits and builds both maps.
 * sound_kit_from reads columns by number, so it must change together with the field order in
 * sound_entries_schema.
 */
#include "quarnel_formats/sound_entries.hpp"

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::sound_entries {

namespace {

using dbc::FieldType;

// The soundscape streams these two kits in place of the zone music; their names are fixed.
constexpr std::string_view kGhostName = "Ghost (DONOTRENAME)";
constexpr std::string_view kUnderwaterName = "Underwater (DONOTRENAME)";

constexpr size_t kFiles = 10;
// Id, type and name take columns 0 to 2, so the files lie in 3 to 12 and their weights in 13 to
// 22.
constexpr size_t kFileColumn = 3;
constexpr size_t kFreqColumn = 13;

}  // namespace

std::string join_sound_path(std::string_view folder, std::string_view file) {
    if (folder.empty()) return std::string(file);
    std::string out(folder);
    // back() needs a non-empty string, which the early return above guarantees.
    if (out.back() != '\\') out.push_back('\\');
    out += file;
    return out;
}

dbc::Schema sound_entries_schema() {
    auto s = rows::schema_of("SoundEntries", {{"ID"}, {"SoundType"}, {"Name", FieldType::String}});
    rows::add_run(s, "File", kFiles, FieldType::String);
    rows::add_run(s, "Freq", kFiles, FieldType::U32);
    // This is column 23, right after the two runs of ten, and EAXDef ends the row as column 28.
    s.add_field("DirectoryBase", FieldType::String)
        .add_field("Volume", FieldType::F32)
        .add_field("Flags", FieldType::U32)
        .add_field("MinDistance", FieldType::F32)
        .add_field("DistanceCutoff", FieldType::F32)
        .add_field("EAXDef", FieldType::U32);
    return s;
}

std::optional<SoundKit> sound_kit_from(const dbc::RecordSet& set, const dbc::Record& r) {
    if (!rows::is_int(r, 0)) return std::nullopt;
    SoundKit k;
    k.id = r[0].raw;
    k.name = rows::text_or_empty(set, r, 2);
    const std::string folder = rows::text_or_empty(set, r, 23);
    for (size_t i = 0; i < kFiles; ++i) {
        auto file = dbc::str_at(set, r, kFileColumn + i);
        // A skipped file leaves no gap in the list. The weight is read with the same i, so it
        // stays with its file: column 5 pairs with column 15.
        if (!file) continue;
        k.files.push_back({join_sound_path(folder, *file), rows::u32_or(r, kFreqColumn + i)});
    }
    k.sound_type = rows::u32_or(r, 1);
    k.volume = rows::f32_or(r, 24, 1.0f);
    k.flags = rows::u32_or(r, 25);
    k.min_distance = rows::f32_or(r, 26);
    k.distance_cutoff = rows::f32_or(r, 27);
    k.eax_def = rows::u32_or(r, 28);
    return k;
}

SoundKitCatalog SoundKitCatalog::from_kits(std::vector<SoundKit> list) {
    SoundKitCatalog cat;
    // The walk runs from the last row and stops once both names were met; until then every further
    // sighting of a name overwrites the id, so with both present an earlier duplicate can win.
    bool ghost_seen = false, underwater_seen = false;
    // This must run before the loop below moves the kits out of the list. Rows underwater 1, ghost
    // 5, ghost 9 give ghost 5: the walk takes 9, replaces it with 5, then meets underwater and
    // stops.
    for (auto it = list.rbegin(); it != list.rend() && !(ghost_seen && underwater_seen); ++it) {
        if (it->name == kUnderwaterName) {
            cat.underwater_kit = it->id;
            underwater_seen = true;
        } else if (it->name == kGhostName) {
            cat.ghost_kit = it->id;
            ghost_seen = true;
        }
    }
    cat.kits.reserve(list.size());
    cat.names.reserve(list.size());
    for (SoundKit& k : list) {
        // Of names that differ only in case, the later row takes the entry. A kit without a name
        // can be found by id only.
        if (!k.name.empty()) cat.names.insert_or_assign(rows::ascii_lower(k.name), k.id);
        const uint32_t id = k.id;
        // A later row with the same id replaces the earlier kit.
        cat.kits.insert_or_assign(id, std::move(k));
    }
    return cat;
}

SoundKitCatalog SoundKitCatalog::empty_for_tests() { return from_kits({}); }

SoundKitCatalog SoundKitCatalog::named_for_tests(const std::vector<std::pair<uint32_t, std::string>>& pairs) {
    std::vector<SoundKit> list;
    for (const auto& [id, name] : pairs) {
        SoundKit k;
        k.id = id;
        k.name = name;
        list.push_back(std::move(k));
    }
    return from_kits(std::move(list));
}

const SoundKit* SoundKitCatalog::get(uint32_t id) const {
    auto it = kits.find(id);
    // The pointer leads into the map, so it must not outlive the catalog or that entry.
    return it == kits.end() ? nullptr : &it->second;
}

const SoundKit* SoundKitCatalog::by_name(std::string_view name) const {
    // The key has to be folded exactly as from_kits folds it, or the lookup would miss.
    auto it = names.find(rows::ascii_lower(name));
    return it == names.end() ? nullptr : get(it->second);
}

engine::Result<SoundKitCatalog> load_sound_kit_catalog(const chain::Chain& chain) {
    constexpr std::string_view kPath = "DBFilesClient\\SoundEntries.dbc";
    auto set = rows::read_table(chain, kPath, sound_entries_schema(), "SoundEntries", "reading DBFilesClient\\SoundEntries.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    std::vector<SoundKit> list;
    list.reserve(set->size());
    for (const dbc::Record r : set->records()) {
        if (auto k = sound_kit_from(*set, r)) list.push_back(std::move(*k));
    }
    return SoundKitCatalog::from_kits(std::move(list));
}

}  // namespace quarnel_formats::sound_entries
