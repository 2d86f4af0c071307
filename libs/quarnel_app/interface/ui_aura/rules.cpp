/*
 * Decides which spells an aura list shows and turns raw slots into interface auras, with the spell
 * catalog as an optional source. join_duration and until_cancelled settle the timer side from
 * stamps and duration rows, while unit_aura_state and aura_list build lists without touching
 * timers. Apart from the dump switch, which is cached, the functions keep no state.
 */
#include "quarnel_app/interface/ui_aura/rules.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/env.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/duration.hpp"
#include "quarnel_ui/script/decimal_text.hpp"

namespace quarnel_app::ui_aura {

namespace {

constexpr uint32_t kHiddenAttribute = 0x00000080;      // Attributes
constexpr uint32_t kHiddenAttributeEx = 0x10000000;    // AttributesEx
constexpr uint32_t kChannelledAttributeEx = 0x00000004;
// The area-aura effect kinds: an aura that such an effect keeps up shows no timer.
constexpr std::array<uint32_t, 4> kAreaAuraEffects = {35, 119, 128, 129};


bool read_dump() { return quarnel_app::switches::aura_dump.present(); }
const engine::env::Once<bool> kDump(&read_dump);

}  // namespace

bool lacks_hiding_bits(const SpellDisplay& spell) {
    return (spell.attributes & kHiddenAttribute) == 0 && (spell.attributes_ex & kHiddenAttributeEx) == 0;
}

bool shown_in_aura_ui(const SpellCatalog* catalog, uint32_t spell_id) {
    const SpellDisplay* row = catalog ? catalog->get(spell_id) : nullptr;
    if (!row) return true;
    return lacks_hiding_bits(*row) && !row->tracking_aura();
}

std::pair<double, double> join_duration(const DurationStamp* stamp, double seen_at, double real_now,
                                        double script_now) {
    // A message may come up to a second before the aura shows in the update fields.
    if (!stamp || stamp->set_at < seen_at - 1.0) return {0, 0};
    // The remaining time is carried from the real clock to the script clock: expiry 130 at real
    // time 110 with the script clock at 50 gives 70.
    return {stamp->duration, script_now + (stamp->expires_at - real_now)};
}

// A cancelable aura is decided by its duration row alone. With base -1 it has no timer if
// per_level is 0, but has one if per_level is 5. A non-cancelable aura with a positive base or
// per_level goes on to the area-effect test.
bool until_cancelled(const SpellDisplay* row, const quarnel_formats::spells::duration::SpellDuration* duration,
                     bool cancelable, double expires_at) {
    // Without a spell row the joined expiry is the only evidence, and 0 means no stamp matched.
    if (!row) return expires_at == 0;
    if (!duration) return true;
    if (duration->base < 0) {
        if (cancelable || duration->per_level <= 0) return duration->per_level <= 0;
    } else if (cancelable) {
        return false;
    }
    return std::ranges::any_of(row->effect_kinds, [](uint32_t kind) {
        return std::ranges::find(kAreaAuraEffects, kind) != kAreaAuraEffects.end();
    });
}

AuraState unit_aura_state(const SpellCatalog* catalog, const AuraInput& input) {
    AuraState a;
    a.spell_id = input.spell_id;
    // Slot 31 is still helpful, slot 32 is harmful.
    a.helpful = input.slot < kFirstHarmfulSlot;
    a.cancelable = (input.flags & kCancelableFlag) != 0;
    a.applications = input.applications;
    // Without a row, the name, icon, dispel type and channelled mark keep their defaults.
    if (const SpellDisplay* row = catalog ? catalog->get(input.spell_id) : nullptr) {
        a.name = row->name;
        a.texture = row->icon;
        if (const std::string* dispel = catalog->dispel_name(*row)) a.dispel_type = *dispel;
        a.channeled = (row->attributes_ex & kChannelledAttributeEx) != 0;
    }
    return a;
}

std::vector<AuraState> aura_list(const SpellCatalog* catalog, std::span<const AuraInput> inputs) {
    std::vector<AuraState> out;
    out.reserve(inputs.size());
    for (const AuraInput& input : inputs) out.push_back(unit_aura_state(catalog, input));
    return out;
}

// The pointer refers into the caller's string, so it must not outlive name.
const char* name_or_unknown(const std::optional<std::string>& name) {
    return name ? name->c_str() : "<unknown spell>";
}

bool dump_on() { return kDump.get(); }

}  // namespace quarnel_app::ui_aura
