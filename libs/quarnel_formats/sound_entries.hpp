// Sound kits: SoundEntries.dbc rows, each up to ten weighted files in a folder with volume, flags,
// distances and an EAX definition, found by id or by name (ASCII case ignored). Ids of this table
// are stored by most sound tables and resolved here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::sound_entries {

struct SoundFile {
    std::string path;
    uint32_t weight = 0;
    bool operator==(const SoundFile&) const = default;
};

struct SoundKit {
    std::string name;
    std::vector<SoundFile> files;
    uint32_t id = 0;
    uint32_t sound_type = 0;
    float volume = 1.0f;
    uint32_t flags = 0;  // 0x200: the kit loops
    float min_distance = 0.0f;
    float distance_cutoff = 0.0f;
    uint32_t eax_def = 0;

    static constexpr uint32_t kLooping = 0x200;
};

// Folder and file name as the table stores them: one backslash between, none added when the
// folder already ends in one, the name alone without a folder.
std::string join_sound_path(std::string_view folder, std::string_view file);

dbc::Schema sound_entries_schema();
// None for a record without an integer ID.
std::optional<SoundKit> sound_kit_from(const dbc::RecordSet& set, const dbc::Record& record);

class SoundKitCatalog {
public:
    static SoundKitCatalog from_kits(std::vector<SoundKit> kits);
    static SoundKitCatalog empty_for_tests();
    static SoundKitCatalog named_for_tests(const std::vector<std::pair<uint32_t, std::string>>& kits);

    [[nodiscard]] const SoundKit* get(uint32_t id) const;
    [[nodiscard]] const SoundKit* by_name(std::string_view name) const;

    std::optional<uint32_t> ghost_kit;
    std::optional<uint32_t> underwater_kit;
    std::unordered_map<uint32_t, SoundKit> kits;
    std::unordered_map<std::string, uint32_t> names;
};

engine::Result<SoundKitCatalog> load_sound_kit_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::sound_entries
