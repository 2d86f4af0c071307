/*
 * Holds pure rules over spell rows and button views, keeping no state between calls. bar_spells
 * filters with on_stance_bar and sorts by order_key, form_active decides the flag that
 * form_texture then takes, and forms_edge grades the difference between two finished bars.
 */
#include "quarnel_app/interface/ui_shapeshift/forms.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/display.hpp"

namespace quarnel_app::ui_shapeshift {

namespace forms_detail {

// The stance-bar order (Spell.dbc column 166) is signed; a negative one sorts last.
int64_t order_key(const SpellDisplay& spell) {
    // Read as signed, a raw 0xFFFFFFFF becomes -1 and gets the int64 maximum, which lies above
    // every int32 order.
    const auto order = int32_t(spell.raw_f166);
    return order < 0 ? std::numeric_limits<int64_t>::max() : int64_t{order};
}

}  // namespace forms_detail

bool on_stance_bar(const SpellDisplay& spell) {
    // The veto is tested first: a spell with both bits, 0x12, stays off the bar.
    if ((spell.attributes_ex2 & kKeptOffBar) != 0) return false;
    return (spell.attributes_ex2 & kOnBar) != 0 || spell.shapeshift_form.has_value();
}

std::vector<uint32_t> bar_spells(const std::set<uint32_t>& known, const ui_action::Spells& spells) {
    std::vector<std::pair<int64_t, uint32_t>> keyed;
    // Spells 5, 9 and 12 with orders 2, -1 and 2 come out as 5, 12, 9.
    for (const uint32_t id : known)
        if (const SpellDisplay* row = spells.get(id); row && on_stance_bar(*row))
            keyed.emplace_back(forms_detail::order_key(*row), id);
    // The ids are unique, so the (order, id) pairs are too and a plain sort is stable.
    std::sort(keyed.begin(), keyed.end());
    std::vector<uint32_t> out;
    out.reserve(keyed.size());
    for (const auto& [order, id] : keyed) out.push_back(id);
    return out;
}

bool form_active(uint32_t spell_id, const SpellDisplay& spell, uint8_t player_form, const ObjectFields* player) {
    // Form 0 falls through to the aura check, as does a spell without a form.
    if (spell.shapeshift_form && *spell.shapeshift_form != 0) return *spell.shapeshift_form == uint32_t(player_form);
    return player && ui_action::active_action_toggle(spell_id, spell, *player);
}

std::optional<std::string> form_texture(const SpellDisplay& spell, bool active) {
    if (active && spell.active_icon) return spell.active_icon;
    return spell.icon;
}

FormsEdge forms_edge(const std::vector<ShapeshiftFormView>& before, const std::vector<ShapeshiftFormView>& after) {
    if (before == after) return FormsEdge::Unchanged;
    // Equal sizes are settled before the loop indexes both bars with one counter.
    if (before.size() != after.size()) return FormsEdge::List;
    bool usable = false;
    for (size_t i = 0; i < after.size(); ++i) {
        // A differing id returns at once, overriding a usable change already seen on an earlier
        // button.
        if (before[i].spell_id != after[i].spell_id) return FormsEdge::List;
        usable = usable || before[i].castable != after[i].castable;
    }
    return usable ? FormsEdge::Usable : FormsEdge::Silent;
}

std::string_view edge_name(FormsEdge edge) {
    switch (edge) {
        case FormsEdge::Unchanged: return "Unchanged";
        case FormsEdge::List: return "List";
        case FormsEdge::Usable: return "Usable";
        case FormsEdge::Silent: return "Silent";
    }
    return "Unchanged";
}

}  // namespace quarnel_app::ui_shapeshift
