// The rules the aura lists share: which spells an aura list shows, how a duration stamp joins an
// aura, when an aura shows no timer, how a slot of another unit becomes an interface aura, and the
// two diagnostics switches.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/game/ui_aura/durations.hpp"
#include "quarnel_ui/script/aura/state.hpp"

namespace quarnel_formats::spells {
class SpellCatalog;
struct SpellDisplay;
}  // namespace quarnel_formats::spells
namespace quarnel_formats::spells::duration {
struct SpellDuration;
}

namespace quarnel_app::ui_aura {

using AuraState = quarnel_ui::script::aura::AuraState;
using TrackingState = quarnel_ui::script::aura::TrackingState;
using quarnel_formats::spells::SpellCatalog;
using quarnel_formats::spells::SpellDisplay;

// Slots 0-31 hold helpful auras, 32-47 harmful ones.
inline constexpr uint8_t kFirstHarmfulSlot = 32;
inline constexpr uint8_t kAuraSlots = 48;
// Bit 0 of a slot's aura flags: the player may cancel the aura.
inline constexpr uint8_t kCancelableFlag = 0x1;

// One aura slot as the lists are built from it.
struct AuraInput {
    uint8_t slot = 0;
    uint32_t spell_id = 0;
    uint8_t applications = 0;
    uint8_t flags = 0;
    bool operator==(const AuraInput&) const = default;
};

// Attributes bit 0x80 or AttributesEx bit 0x10000000 hides a spell from every aura list, and a
// tracking aura shows as the tracking ability instead. A spell without a row (or no catalog) shows.
[[nodiscard]] bool shown_in_aura_ui(const SpellCatalog* catalog, uint32_t spell_id);
// Neither hiding attribute bit is set.
[[nodiscard]] bool lacks_hiding_bits(const SpellDisplay& spell);

// (duration, expiry on the script clock) from the slot's stamp when it was set no earlier than one
// second before the aura was first seen; an older stamp belongs to an earlier aura: (0, 0).
[[nodiscard]] std::pair<double, double> join_duration(const DurationStamp* stamp, double seen_at, double real_now,
                                                      double script_now);

// Whether the aura shows no timer.
[[nodiscard]] bool until_cancelled(const SpellDisplay* row, const quarnel_formats::spells::duration::SpellDuration* duration,
                                   bool cancelable, double expires_at);

// Another unit's aura: name, icon and dispel type from the catalog row, no timer, channelled from
// AttributesEx bit 0x4.
[[nodiscard]] AuraState unit_aura_state(const SpellCatalog* catalog, const AuraInput& input);
// unit_aura_state for each input, in order.
[[nodiscard]] std::vector<AuraState> aura_list(const SpellCatalog* catalog, std::span<const AuraInput> inputs);
// The name for the diagnostics: the spell's name, or "<unknown spell>".
[[nodiscard]] const char* name_or_unknown(const std::optional<std::string>& name);

// QUARNEL_AURA_DUMP is present (any value, also one that is not text), read once.
[[nodiscard]] bool dump_on();

}  // namespace quarnel_app::ui_aura
