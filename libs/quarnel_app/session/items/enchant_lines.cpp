/*
 * Turns enchantment ids into the lines a tooltip shows, either from an item's own slots or from a
 * random-property row. Both ways drop id 0, look the name up by the id's magnitude, skip
 * enchantments without a visible name and keep the sign as the negative flag. enchant_lines adds a
 * one-time log line to the result of enchant_lines_quiet.
 */
#include "quarnel_app/session/items/enchant_lines.hpp"

#include <algorithm>
#include <atomic>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/item_visuals.hpp"

namespace quarnel_app::items {

namespace detail {

std::atomic<bool> enchant_logged{false};

// The subtraction is done unsigned because negating the smallest int32_t would overflow: -5 gives
// 5 and INT32_MIN gives 2147483648.
uint32_t magnitude(int32_t id) { return id < 0 ? uint32_t(0) - uint32_t(id) : uint32_t(id); }

// The name an enchantment shows, or nothing when it has none or tooltips hide it.
const std::string* shown_name(uint32_t id, const EnchantCatalog& catalog) {
    if (catalog.tooltip_hides_name(id)) return nullptr;
    const std::string* name = catalog.name(id);
    return name && !name->empty() ? name : nullptr;
}

std::string describe(const std::vector<EnchantView>& views) {
    std::string out = "[";
    for (const EnchantView& v : views) {
        if (out.size() > 1) out += ", ";
        out += fmt::format("EnchantView {{ slot: {}, negative: {}, name: {:?}, charges: {}, remaining_ms: {} }}", v.slot,
                           v.negative, v.name, v.charges,
                           v.remaining_ms ? fmt::format("Some({})", *v.remaining_ms) : std::string("None"));
    }
    return out + "]";
}

}  // namespace detail

std::vector<EnchantView> random_property_lines(const RandomProperty& row, const EnchantCatalog* catalog) {
    std::vector<EnchantView> out;
    if (!catalog) return out;
    for (size_t i = 0; i < row.enchantments.size(); ++i) {
        const auto id = int32_t(row.enchantments[i]);
        if (id == 0) continue;
        const std::string* name = detail::shown_name(detail::magnitude(id), *catalog);
        if (!name) continue;
        // The row's index sets the slot, so skipped ids leave gaps: ids 5, 0, -7 become slot 2 and
        // a negative line in slot 4, if both have names.
        out.push_back({uint8_t(i + 2), id < 0, *name, 0, std::nullopt});
    }
    return out;
}

std::vector<EnchantView> enchant_lines_quiet(const std::vector<EnchantEntry>& entries, const EnchantCatalog* catalog) {
    std::vector<EnchantView> out;
    if (!catalog) return out;
    for (const EnchantEntry& e : entries) {
        if (e.id == 0) continue;
        const std::string* name = detail::shown_name(detail::magnitude(e.id), *catalog);
        if (!name) continue;
        out.push_back({e.slot, e.id < 0, *name, e.charges, e.remaining_ms});
    }
    // Stable, so entries that share a slot keep the order in which they were passed.
    std::ranges::stable_sort(out, {}, &EnchantView::slot);
    return out;
}

std::vector<EnchantView> enchant_lines(const std::vector<EnchantEntry>& entries, const EnchantCatalog* catalog) {
    auto out = enchant_lines_quiet(entries, catalog);
    // The emptiness test comes first so that an empty answer does not use up the latch; the atomic
    // exchange lets one caller through even when several arrive together.
    if (!out.empty() && !detail::enchant_logged.exchange(true))
        engine::log::info("item enchant: {}", detail::describe(out));
    return out;
}

void reset_enchant_log_latch() { detail::enchant_logged = false; }

std::string RollCatalogs::name(std::string_view base, int32_t property) const {
    return properties ? properties->suffixed_name(base, property) : std::string(base);
}

}  // namespace quarnel_app::items
