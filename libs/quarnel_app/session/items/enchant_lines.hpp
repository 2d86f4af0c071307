// Enchantment lines for item tooltips and slot views, and random-property suffix names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_formats::item_visuals {
class EnchantCatalog;
}
namespace quarnel_formats::item_random_properties {
struct RandomProperty;
class RandomPropertyCatalog;
}  // namespace quarnel_formats::item_random_properties

namespace quarnel_app::items {

using EnchantCatalog = quarnel_formats::item_visuals::EnchantCatalog;
using quarnel_formats::item_random_properties::RandomProperty;
using quarnel_formats::item_random_properties::RandomPropertyCatalog;

// One enchantment line for the interface.
struct EnchantView {
    uint8_t slot = 0;
    bool negative = false;  // the enchantment id was stored negative
    std::string name;
    int32_t charges = 0;
    std::optional<uint64_t> remaining_ms;
    bool operator==(const EnchantView&) const = default;
};

// One enchantment slot of an item as its views read it.
struct EnchantEntry {
    int32_t id = 0;
    int32_t charges = 0;
    uint8_t slot = 0;
    std::optional<uint64_t> remaining_ms;
};

// The named enchantments of a random-property row as lines in slots 2–6; empty without a catalog.
std::vector<EnchantView> random_property_lines(const RandomProperty& row, const EnchantCatalog* catalog);
// The entries' named enchantments in slot order; the first non-empty answer of the run is logged
// once at information level (one latch for every caller).
std::vector<EnchantView> enchant_lines(const std::vector<EnchantEntry>& entries, const EnchantCatalog* catalog);
std::vector<EnchantView> enchant_lines_quiet(const std::vector<EnchantEntry>& entries, const EnchantCatalog* catalog);
// For tests: the latch of the one log line.
void reset_enchant_log_latch();

// Item names with their random-property suffix.
struct RollCatalogs {
    const RandomPropertyCatalog* properties = nullptr;
    // "Base Suffix"; the base name alone without the catalog or for an id it does not know.
    [[nodiscard]] std::string name(std::string_view base, int32_t property) const;
};

}  // namespace quarnel_app::items
