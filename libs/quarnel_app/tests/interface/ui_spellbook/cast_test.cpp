// Casting from the spellbook: a second press of a toggled aura or of the current form cancels the
// aura (unless the form's row forbids it), and every other press goes to the cast ladder, a
// self-cast at the player even with nothing selected.
#include "quarnel_app/interface/ui_spellbook/cast.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_spellbook {
namespace cast_test {
namespace {

namespace qnet = ::quarnel_app::net;
using CK = qnet::ClientCommandKind;
using quarnel_formats::spells::SpellDisplay;

constexpr uint64_t kMe = 0x1;
constexpr uint32_t kStealth = 1784, kBear = 5487, kCat = 768, kTree = 33891, kHeal = 2050;
constexpr uint8_t kBearForm = 5, kCatForm = 1, kTreeForm = 2;

// Builds the spell and form tables in memory. Each spell starts with the same name and effect kind
// 6, and its edit function then sets the few fields that tell the cases apart.
ui_action::Spells spell_table() {
    quarnel_formats::spells::Displays d;
    const auto add = [&](uint32_t id, void (*edit)(SpellDisplay&)) {
        SpellDisplay s;
        s.id = id;
        s.name = "spell";
        s.effect_kinds[0] = 6;
        // The edit runs after the defaults and before the move into the table, so it can replace
        // them: the heal turns effect kind 6 into 10.
        edit(s);
        d.insert(id, std::move(s));
    };
    // The active icon is the one field that sets this spell apart from the defaults, so the toggle
    // cases below rest on it being non-zero.
    add(kStealth, [](SpellDisplay& s) { s.active_icon_id = 7; });
    add(kBear, [](SpellDisplay& s) { s.shapeshift_form = kBearForm; });
    add(kCat, [](SpellDisplay& s) { s.shapeshift_form = kCatForm; });
    add(kTree, [](SpellDisplay& s) { s.shapeshift_form = kTreeForm; });
    add(kHeal, [](SpellDisplay& s) {
        s.target_flags = 0x2;
        s.effect_kinds[0] = 10;
    });
    ui_action::Spells spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
    spells.forms.insert(kBearForm, {"Bear", std::nullopt, 0, 0, 0});
    spells.forms.insert(kCatForm, {"Cat", std::nullopt, 0, 0, 0});
    spells.forms.insert(kTreeForm, {"Tree", std::nullopt, 0, 0x2, 0});  // not cancelled by a press
    return spells;
}

struct CastWorld {
    engine::World w;
    // Both ends stay here: the world gets a sender through NetCommands, and cast() empties the
    // receiver to see what was sent.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    std::optional<engine::Entity> player;

    // With with_player false no entity is spawned and player stays empty, though SelfGuid is still
    // set. The helpers set, aura and form dereference player, so they must not be called on such a
    // world.
    explicit CastWorld(bool with_player = true) {
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(spell_table());
        w.init_resource<ui_action::PlayerActions>();
        w.init_resource<ui_action::UiErrorKeys>();
        w.init_resource<ui_action::CastErrors>();
        w.init_resource<items::Items>();
        w.init_resource<spell::targeting::SpellTargeting>();
        w.init_resource<spell::inflight::PendingCast>();
        w.init_resource<spell::cooldowns::Cooldowns>();
        if (!with_player) return;
        player = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe}, engine::Transform{},
                         qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {22, 100}, {28, 100}})});
        w.res_mut<qnet::GuidIndex>()->map[kMe] = *player;
    }
    void set(uint16_t field, uint32_t value) { w.get_mut<qnet::ObjectStore>(*player)->fields.insert(field, value); }
    // The aura in slot 0 with its four flag bits.
    void aura(uint32_t spell, uint8_t flags) {
        set(47, spell);
        set(95, flags);
    }
    // The form id sits in the third byte of the field: bear, 5, is written as 0x50000. The other
    // bytes become zero, and id 0 means no form.
    void form(uint8_t id) { set(138, uint32_t(id) << 16); }
    // Presses the spell once and empties the channel, so the result holds this press's commands
    // and a later press in the same world starts from nothing.
    std::vector<qnet::ClientCommand> cast(uint32_t spell, bool on_self = false) {
        cast_spell(spell::cast_target::CastTargeting{&w}, spell::cast_send::CastLadder{&w}, spell, on_self);
        return app_test::take_sent(channel.second);
    }
};

// The spell of a cancel, none when the commands are not exactly one cancel.
std::optional<uint32_t> cancelled(const std::vector<qnet::ClientCommand>& sent) {
    // A cancel sent along with something else must not pass as a clean cancel, so two commands
    // give none, just as an empty send does.
    if (sent.size() != 1) return std::nullopt;
    const auto* args = sent[0].get<CK::CancelAura>();
    return args ? std::optional(std::get<0>(*args)) : std::nullopt;
}
// The spell and target of the one cast sent, none when no cast went out.
std::optional<std::pair<uint32_t, std::optional<uint64_t>>> cast_sent(const std::vector<qnet::ClientCommand>& sent) {
    // Other kinds of command are skipped and the first cast wins. The target is itself optional,
    // so a cast without one still gives a pair.
    for (const auto& c : sent)
        if (const auto* args = c.get<CK::CastSpell>()) return std::pair(std::get<0>(*args), std::get<1>(*args));
    return std::nullopt;
}

TEST(SpellbookCast, ASecondPressCancelsAToggledAuraOrTheCurrentForm) {
    struct Case {
        const char* what;
        uint32_t spell;
        uint32_t aura_spell;
        uint8_t aura_flags;
        uint8_t form;
        bool cancels;  // else the ladder casts
    };
    // Rows with a zero aura spell leave the aura fields unset. The first two rows differ in bit
    // 0x1 of the flags alone, and the fifth is in bear form while pressing cat, so being in some
    // form is not enough to cancel.
    const Case cases[] = {
        {"the toggle's aura with the cancel bit", kStealth, kStealth, 0x9, 0, true},
        {"the toggle's aura without the cancel bit", kStealth, kStealth, 0x8, 0, false},
        {"another spell's aura", kStealth, kHeal, 0x9, 0, false},
        {"the current form's spell", kBear, 0, 0, kBearForm, true},
        {"another form's spell while in a form", kCat, 0, 0, kBearForm, false},
        {"a form's spell in no form", kBear, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CastWorld t;
        if (c.aura_spell) t.aura(c.aura_spell, c.aura_flags);
        t.form(c.form);
        const auto sent = t.cast(c.spell);
        if (c.cancels) {
            EXPECT_EQ(cancelled(sent), c.spell);
        } else {
            EXPECT_FALSE(cancelled(sent));
            // The next line dereferences the result, so a press that sent no cast has to end the
            // test here.
            ASSERT_TRUE(cast_sent(sent));
            EXPECT_EQ(cast_sent(sent)->first, c.spell);
        }
    }
}

// Pressing the tree spell in tree form must send nothing at all: no cancel, and no cast in its
// place either.
TEST(SpellbookCast, AFormWhoseRowForbidsCancellingStaysSilent) {
    CastWorld t;
    t.form(kTreeForm);
    EXPECT_TRUE(t.cast(kTree).empty());
    // A form the catalog has no row for is not cancelled either.
    t.w.res_mut<ui_action::Spells>()->forms = {};
    // The player's field still says tree form, so this is still a press of the current form and
    // the absent row is the one thing that changed.
    EXPECT_TRUE(t.cast(kTree).empty());
}

TEST(SpellbookCast, WithoutThePlayerOrItsRowEveryPressGoesToTheLadder) {
    const quarnel_fixtures::DebugLines lines;
    CastWorld nobody(false);
    EXPECT_FALSE(cancelled(nobody.cast(kStealth)));
    // An empty send would also count as no cancel, so the log line is what shows that the press
    // took the casting path. The count runs over the whole life of lines, hence 1 here and 2 after
    // the second world's press.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_spellbook: cast 1784 (target none)"), 1u);

    CastWorld t;
    t.aura(kStealth, 0x9);
    // The aura set above would be cancelled if the table were present, as the first row of the
    // earlier cases shows, so the removal alone turns this press into a cast.
    t.w.remove_resource<ui_action::Spells>();
    EXPECT_FALSE(cancelled(t.cast(kStealth))) << "no catalog: nothing tells a toggle";
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_spellbook: cast 1784 (target none)"), 2u);
}

TEST(SpellbookCast, ASelfCastWithNothingSelectedCastsOnThePlayer) {
    CastWorld t;
    const auto sent = cast_sent(t.cast(kHeal, true));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->first, kHeal);
    // The target is an optional, so this fails for a cast sent without a target as well as for one
    // sent at somebody else.
    EXPECT_EQ(sent->second, kMe);
}

}  // namespace
}  // namespace cast_test
}  // namespace quarnel_app::ui_spellbook
