// Character creation facts: the classes each race may take, its body displays, file string and
// customisation kinds, start outfits, and the number of choices on each appearance dial. The
// catalog checks itself against the shipped game's facts, since a column read one place off
// would otherwise go unnoticed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::characters::customization {

struct StartOutfitItem {
    uint32_t display_id = 0;
    uint32_t inv_type = 0;
    bool operator==(const StartOutfitItem&) const = default;
};

struct DialRanges {
    uint8_t skin = 0, face = 0, hair_style = 0, hair_color = 0, facial_hair = 0;
    bool operator==(const DialRanges&) const = default;
};

using SectionKey = std::tuple<uint8_t, uint8_t, uint8_t, uint8_t, uint8_t>;  // race, sex, type, variation, colour

dbc::Schema all_u32_schema(std::string_view table, size_t columns);
// Distinct colours (axis 0) or variations (axis 1) among the keys of that race, sex and type.
size_t section_axis_count(const std::set<SectionKey>& keys, uint8_t race, uint8_t sex, uint8_t type, int axis);

// The byte-packed tables, read straight from their WDBC bytes.
engine::Result<std::set<std::pair<uint8_t, uint8_t>>> parse_char_base_info(std::span<const uint8_t> bytes);
engine::Result<std::map<std::tuple<uint8_t, uint8_t, uint8_t>, std::vector<StartOutfitItem>>> parse_char_start_outfit(
    std::span<const uint8_t> bytes);

class CharCreateCatalog {
public:
    static engine::Result<CharCreateCatalog> load(const chain::Chain& chain);
    // The shipped-game checks (race, file string, outfit and dial facts).
    [[nodiscard]] engine::Result<void> check() const;

    [[nodiscard]] std::optional<uint32_t> body_display(uint8_t race, bool female) const;
    [[nodiscard]] std::optional<std::string_view> race_file(uint8_t race) const;
    [[nodiscard]] std::optional<std::string_view> hair_customization(uint8_t race) const;
    [[nodiscard]] std::optional<std::string_view> facial_hair_customization(uint8_t race, uint8_t sex) const;
    [[nodiscard]] std::vector<uint8_t> classes_for_race(uint8_t race) const;
    [[nodiscard]] bool allows(uint8_t race, uint8_t class_id) const;
    [[nodiscard]] std::vector<StartOutfitItem> start_outfit(uint8_t race, uint8_t class_id, uint8_t sex) const;
    [[nodiscard]] std::optional<DialRanges> ranges(uint8_t race, uint8_t sex) const;

    std::map<uint8_t, std::pair<uint32_t, uint32_t>> body_displays;
    std::map<uint8_t, std::string> race_files;
    std::map<uint8_t, std::pair<std::array<std::string, 2>, std::string>> customization_kinds;
    std::set<std::pair<uint8_t, uint8_t>> combinations;
    std::map<std::tuple<uint8_t, uint8_t, uint8_t>, std::vector<StartOutfitItem>> start_outfits;
    std::map<std::pair<uint8_t, uint8_t>, DialRanges> dial_ranges;
};

}  // namespace quarnel_formats::characters::customization
