// The stance bar's rules: which known spells make the bar and in what order, when a button is on and
// which icon it shows, and how a rebuilt bar differs from the last one.
#include "quarnel_app/interface/ui_shapeshift/forms.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::ui_shapeshift {
namespace {

using Ids = std::vector<uint32_t>;

// A bare row has an id and an order but neither a form nor a bar mark, so it stays off the bar
// until the edit gives it one.
SpellDisplay row(uint32_t id, int32_t order, const std::function<void(SpellDisplay&)>& edit = {}) {
    SpellDisplay s;
    s.id = id;
    // A negative order wraps here, -1 becoming 0xFFFFFFFF. The rule has to read the word as signed
    // to tell a negative order from a very large one.
    s.raw_f166 = uint32_t(order);
    if (edit) edit(s);
    return s;
}

// The inner function captures the form by value, because it is called later, inside row(), after
// the outer call has returned.
const auto kForm = [](uint32_t form) { return [form](SpellDisplay& s) { s.shapeshift_form = form; }; };
const auto kToggle = [](SpellDisplay& s) { s.attributes_ex2 = kOnBar; };

ui_action::Spells table(std::vector<SpellDisplay> rows) {
    quarnel_formats::spells::Displays d;
    for (SpellDisplay& s : rows) d.insert(s.id, std::move(s));
    return ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
}

TEST(StanceBarSpells, OrderedByBarOrderThenIdWithNegativeOrdersLast) {
    // Sorted by hand: order 0 gives 70, order 1 gives 20 and 40 by id, then come 30 with order 2
    // and 10 with order 3. The negative orders follow as 5 and 8. Their values are -1 and -5, so a
    // plain sort, signed or unsigned, would put 8 before 5.
    const ui_action::Spells spells = table({
        row(10, 3, kForm(1)), row(20, 1, kForm(3)), row(30, 2, kToggle), row(5, -1, kForm(5)),
        row(40, 1, kToggle), row(70, 0, kToggle), row(8, -5, kToggle),
        // Never on the bar: kept off it (even taking a form), or neither a form nor marked.
        row(50, 0, [](SpellDisplay& s) {
            // Carries a form and the bar mark as well, either of which would be enough by itself,
            // so kKeptOffBar has to win over both.
            s.shapeshift_form = 8;
            s.attributes_ex2 = kKeptOffBar | kOnBar;
        }),
        row(60, 0),
    });
    // 80 is known but has no row in the table; it must be passed over without leaving a gap.
    const std::set<uint32_t> known{5, 8, 10, 20, 30, 40, 50, 60, 70, 80};
    EXPECT_EQ(bar_spells(known, spells), (Ids{70, 20, 40, 30, 10, 5, 8}));
    EXPECT_EQ(bar_spells({10, 30}, spells), (Ids{30, 10})) << "only known spells";
}

TEST(StanceBarSpells, ActiveFlagAndIconFollowTheFormOrTheToggledAura) {
    // Sets just the fields the rule reads: the form byte and the spell and flags of the aura in
    // slot 0.
    auto make_player = [](uint8_t form, uint32_t aura_spell, uint32_t aura_flags) {
        return ObjectFields::from_pairs({{138, uint32_t(form) << 16}, {47, aura_spell}, {95, aura_flags}});
    };
    const SpellDisplay bear = row(5487, 0, [](SpellDisplay& s) {
        s.shapeshift_form = 5;
        s.icon = "bear";
        s.active_icon_id = 9;
        s.active_icon = "bear-on";
    });
    const SpellDisplay prowl = row(5215, 0, [](SpellDisplay& s) {
        s.attributes_ex2 = kOnBar;
        s.icon = "prowl";
        s.active_icon_id = 7;
        s.active_icon = "prowl-on";
    });
    // A form-0 aura (a stance-like spell that takes no form) counts as a toggle.
    const SpellDisplay formless = row(2457, 0, [](SpellDisplay& s) {
        // No active icon is given, so the spell cannot light up even while its aura is on.
        s.shapeshift_form = 0;
        s.icon = "stance";
    });
    const SpellDisplay no_active_icon = row(1, 0, [](SpellDisplay& s) {
        s.shapeshift_form = 0;
        // The icon id makes it a toggle, but the icon's texture is left unset. The button
        // therefore turns active and keeps showing its normal icon.
        s.active_icon_id = 3;
        s.icon = "plain";
    });
    struct Case {
        const char* what;
        const SpellDisplay* spell;
        std::optional<uint8_t> form;  // none: no player object
        uint32_t aura_spell, aura_flags;
        bool active;
        std::optional<std::string> icon;
    };
    // A form button looks only at the form byte, so the first rows carry no aura. A toggle needs
    // its own spell in the slot and flag bit 0x1: 0x9 has the bit and 0x8 does not.
    const Case cases[] = {
        {"in the spell's form", &bear, 5, 0, 0, true, "bear-on"},
        {"in another form", &bear, 3, 0, 0, false, "bear"},
        {"in the spell's form with no player object", &bear, std::nullopt, 0, 0, false, "bear"},
        {"a toggle whose aura is on", &prowl, 0, 5215, 0x9, true, "prowl-on"},
        {"a toggle whose aura lacks the on bit", &prowl, 0, 5215, 0x8, false, "prowl"},
        {"a toggle with another spell's aura", &prowl, 0, 1, 0x9, false, "prowl"},
        {"a toggle without a player object", &prowl, std::nullopt, 5215, 0x9, false, "prowl"},
        {"a formless spell without an active icon", &formless, 0, 2457, 0x9, false, "stance"},
        {"an active button whose active icon has no texture", &no_active_icon, 0, 1, 0x9, true, "plain"},
    };
    for (const Case& c : cases) {
        const auto player = make_player(c.form.value_or(0), c.aura_spell, c.aura_flags);
        // The player is always built, but a null pointer is passed when the case has no form. In
        // the prowl case without a player, the running aura therefore never reaches the rule.
        const bool active = form_active(c.spell->id, *c.spell, c.form.value_or(0), c.form ? &player : nullptr);
        EXPECT_EQ(active, c.active) << c.what;
        // Uses the computed flag and not the expected one, so the icon is checked for the state
        // the button would really have.
        EXPECT_EQ(form_texture(*c.spell, active), c.icon) << c.what;
    }
}

TEST(StanceBarEdges, TheKindOfChangeDecidesTheEdge) {
    // Views differ only in what the arguments change, which lets each case below vary one thing at
    // a time.
    const auto view = [](uint32_t spell, bool usable, bool active = false) {
        ShapeshiftFormView v;
        v.name = "Form";
        v.spell_id = spell;
        v.castable = usable;
        v.active = active;
        return v;
    };
    using V = std::vector<ShapeshiftFormView>;
    const V bar{view(1, true), view(2, true)};
    ShapeshiftFormView renamed = view(2, true);
    renamed.name = "Other";
    ShapeshiftFormView cooling = view(2, true);
    cooling.cooldown = quarnel_ui::script::action::Cooldown{1000, 1500, true};
    struct Case {
        const char* what;
        V before, after;
        FormsEdge edge;
    };
    // The strongest change wins: a different spell or count gives List, otherwise a changed usable
    // flag gives Usable, and anything else gives Silent. Spell 3 in place of 2 together with a
    // lost usable flag is thus List, and a usable flag changing along with an active flag is
    // Usable.
    const Case cases[] = {
        {"the same bar", bar, bar, FormsEdge::Unchanged},
        {"nothing before and nothing now", {}, {}, FormsEdge::Unchanged},
        {"the first bar", {}, bar, FormsEdge::List},
        {"a spell learned", bar, {view(1, true), view(2, true), view(3, true)}, FormsEdge::List},
        {"another spell in a place", bar, {view(1, true), view(3, true)}, FormsEdge::List},
        {"another spell and another usable flag", bar, {view(1, false), view(3, true)}, FormsEdge::List},
        {"a button turned unusable", bar, {view(1, true), view(2, false)}, FormsEdge::Usable},
        {"a usable flag and an active flag", bar, {view(1, true, true), view(2, false)}, FormsEdge::Usable},
        {"only the active flag", bar, {view(1, true, true), view(2, true)}, FormsEdge::Silent},
        {"only a name", bar, {view(1, true), renamed}, FormsEdge::Silent},
        {"only a cooldown", bar, {view(1, true), cooling}, FormsEdge::Silent},
    };
    for (const Case& c : cases) EXPECT_EQ(forms_edge(c.before, c.after), c.edge) << c.what;
}

}  // namespace
}  // namespace quarnel_app::ui_shapeshift
