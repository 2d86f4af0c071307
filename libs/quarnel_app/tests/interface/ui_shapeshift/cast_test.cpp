// A press of a stance bar button: the current form's button cancels the form unless the form stays
// when pressed again, a toggled aura that is on is cancelled, and everything else is cast through
// the cast ladder.
#include "quarnel_app/interface/ui_shapeshift/cast.hpp"
#include "quarnel_app/interface/ui_shapeshift/forms.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_shapeshift {
namespace {

namespace qnet = ::quarnel_app::net;
using CK = qnet::ClientCommandKind;
using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;
using quarnel_formats::spells::forms::ShapeshiftForm;

// One spell for each kind of button: two that take a form, one toggled aura and one spell that is
// neither. Only the first three go into the PressWorld table; kPlain appears just in the case
// table below.
constexpr uint32_t kBear = 5487, kStance = 2457, kProwl = 5215, kPlain = 133;
constexpr uint8_t kBearForm = 5, kBattleForm = 17, kCatForm = 1;
constexpr uint64_t kMe = 0x1;

// The two optional values decide how a press treats the spell: a form makes it a form button, and
// a non-zero active icon makes it a toggle whose running aura can be cancelled. With neither,
// every press is a cast.
SpellDisplay spell(uint32_t id, std::optional<uint32_t> form, uint32_t active_icon = 0) {
    SpellDisplay s;
    s.id = id;
    s.shapeshift_form = form;
    s.active_icon_id = active_icon;
    return s;
}

// The player's fields in a form, with one aura in slot 0.
ObjectFields player(uint8_t form, uint32_t aura_spell = 0, uint32_t aura_flags = 0) {
    // The form sits in bits 16 to 23 of field 138, so kBearForm gives 5 << 16 = 0x50000 and
    // unit_shapeshift_form() reads 5 again. Fields 47 and 95 carry the spell and the flags of the
    // aura in slot 0; left at 0 they mean no aura.
    return ObjectFields::from_pairs({{0, uint32_t(kMe)}, {2, 0x19}, {22, 100}, {23, 100}, {28, 100}, {34, 10},
                                     {138, uint32_t(form) << 16}, {47, aura_spell}, {95, aura_flags}});
}

// Tests the decision alone, without a world or a command channel. The form rows differ only in
// name and in kFormStays, so that flag is what turns Cancel into Nothing.
TEST(StanceBarPress, WhatAPressDoes) {
    const SpellDisplay bear = spell(kBear, kBearForm);
    const SpellDisplay prowl = spell(kProwl, std::nullopt, 7);
    const SpellDisplay plain = spell(kPlain, std::nullopt);
    const ShapeshiftForm cancels{"Bear Form", std::nullopt, 0, 0, 0};
    const ShapeshiftForm stays{"Battle Stance", std::nullopt, 0, kFormStays, 0};
    struct Case {
        // The pointers refer to the locals above and own nothing; a null one stands for a row the
        // table does not have.
        const char* what;
        const SpellDisplay* spell;
        std::optional<ObjectFields> player;
        const ShapeshiftForm* form_row;
        FormPress press;
    };
    // For a form button the byte is compared first: another form, or none, means Cast whatever the
    // row says. Once the form matches, the row decides, and a missing row gives Nothing, not
    // Cancel. For a toggle, flag bit 0x1 must be set: 0x9 has it and cancels, while 0x2 lacks it
    // and casts. The kPlain aura is on too, yet with active icon 0 it is cast again.
    const Case cases[] = {
        {"a form pressed in no form", &bear, player(0), nullptr, FormPress::Cast},
        {"a form pressed in another form", &bear, player(kCatForm), &cancels, FormPress::Cast},
        {"the current form", &bear, player(kBearForm), &cancels, FormPress::Cancel},
        {"the current form, which stays when pressed", &bear, player(kBearForm), &stays, FormPress::Nothing},
        {"the current form without a form row", &bear, player(kBearForm), nullptr, FormPress::Nothing},
        {"a form without a player object", &bear, std::nullopt, nullptr, FormPress::Cast},
        {"a toggle whose aura is on", &prowl, player(0, kProwl, 0x9), nullptr, FormPress::Cancel},
        {"a toggle whose aura lacks the on bit", &prowl, player(0, kProwl, 0x2), nullptr, FormPress::Cast},
        {"a toggle whose aura is off", &prowl, player(0), nullptr, FormPress::Cast},
        {"a toggle without a player object", &prowl, std::nullopt, nullptr, FormPress::Cast},
        {"a spell without an active icon whose aura is on", &plain, player(0, kPlain, 0x9), nullptr, FormPress::Cast},
        {"a spell the table lacks", nullptr, player(kBearForm), &cancels, FormPress::Cast},
    };
    for (const Case& c : cases) {
        // A null pointer is how form_press learns that there is no player object. The pointer aims
        // into the case itself, which outlives the call.
        const ObjectFields* fields = c.player ? &*c.player : nullptr;
        const uint8_t form = fields ? fields->unit_shapeshift_form() : 0;
        // A missing row still needs a spell id, so 1 is passed, which none of the other cases use.
        EXPECT_EQ(form_press(c.spell ? c.spell->id : 1, c.spell, form, c.form_row, fields), c.press) << c.what;
    }
}

// The cast ladder's world with a player and the three bar spells.
struct PressWorld {
    engine::World w;
    // The fixture keeps the receiving end, so whatever the ladder sends through NetCommands can be
    // read back in the test.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;

    PressWorld() {
        // The message types and resources go in before the first press, since cast_form is given
        // nothing but this world and a spell id.
        w.add_message<creature_anim::SheathRequest>();
        w.add_message<player::StandStateRequest>();
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(qnet::GuidIndex{});
        w.init_resource<spell::inflight::PendingCast>();
        w.init_resource<spell::inflight::QueuedMeleeSpell>();
        w.init_resource<spell::inflight::AutoRepeatActive>();
        w.init_resource<ui_action::CastErrors>();
        w.init_resource<spell::targeting::SpellTargeting>();
        w.init_resource<spell::cooldowns::Cooldowns>();
        quarnel_formats::spells::Displays d;
        d.insert(kBear, spell(kBear, kBearForm));
        d.insert(kStance, spell(kStance, kBattleForm));
        d.insert(kProwl, spell(kProwl, std::nullopt, 7));
        // The displays are moved into the catalog here, so every spell has to be inserted above
        // this line.
        w.insert_resource(ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}});
        // Form rows are written into the stored resource, because Spells was built with that part
        // empty. Without the row for kBearForm a second press of the bear button would do nothing,
        // as the case table shows.
        auto& forms = w.res_mut<ui_action::Spells>()->forms;
        forms.insert(kBearForm, {"Bear Form", std::nullopt, 0, 0, 0});
        // kFormStays is combined with 0x1 here, while the case table uses it alone; the form has
        // to stay in both.
        forms.insert(kBattleForm, {"Battle Stance", std::nullopt, 0, 0x1 | kFormStays, 0});
        // The player starts in no form and with no aura, so the first press of any bar button in a
        // fresh world is a cast.
        me = w.spawn(qnet::Guid{kMe}, qnet::SelfPlayer{}, qnet::ObjectStore{player(0)});
        // The index has to name this entity for kMe, the same GUID as in SelfGuid, or a lookup by
        // GUID would find no player.
        w.res_mut<qnet::GuidIndex>()->map[kMe] = me;
    }
    // Replaces the whole field set and merges nothing, so as(player(0)) also takes away an aura
    // given earlier.
    void as(ObjectFields fields) { w.get_mut<qnet::ObjectStore>(me)->fields = std::move(fields); }
    // The sent commands as (kind, spell).
    std::vector<std::pair<CK, uint32_t>> sent() {
        // Empties the channel, so each call returns only what was sent since the last one. That
        // lets a test press twice and check each press by itself.
        std::vector<std::pair<CK, uint32_t>> out;
        while (auto c = channel.second.try_recv()) {
            // Stays 0 for a command that is neither a cast nor a cancel, so a stray command still
            // shows up in the comparison by its kind.
            uint32_t spell = 0;
            if (const auto* a = c->get<CK::CastSpell>()) spell = std::get<0>(*a);
            if (const auto* a = c->get<CK::CancelAura>()) spell = std::get<0>(*a);
            out.emplace_back(c->kind(), spell);
        }
        return out;
    }
};

using Sent = std::vector<std::pair<CK, uint32_t>>;

TEST(StanceBarPress, TheCurrentFormIsCancelledAndAnotherOneCast) {
    PressWorld p;
    DebugLines lines;
    cast_form(p.w, kBear);
    EXPECT_EQ(p.sent(), (Sent{{CK::CastSpell, kBear}}));
    EXPECT_EQ(log_lines_with("ui_shapeshift: cast form 5487"), 1u);

    // The same button in the same world: only the form byte changes, from 0 to 5, and the press
    // turns from a cast into a cancel. Nothing has answered the first cast, and the cancel must go
    // out all the same.
    p.as(player(kBearForm));
    cast_form(p.w, kBear);
    EXPECT_EQ(p.sent(), (Sent{{CK::CancelAura, kBear}}));
    EXPECT_EQ(log_lines_with("ui_shapeshift: cancel form aura 5487"), 1u);
}

TEST(StanceBarPress, AFormThatStaysWhenPressedSendsAndLogsNothing) {
    PressWorld p;
    p.as(player(kBattleForm));
    DebugLines lines;
    cast_form(p.w, kStance);
    EXPECT_TRUE(p.sent().empty());
    // The bare prefix matches both the cast line and the cancel line, so a zero count rules out
    // either.
    EXPECT_EQ(log_lines_with("ui_shapeshift:"), 0u);
}

TEST(StanceBarPress, AToggledAuraIsCancelledWhenOnAndCastWhenOff) {
    PressWorld p;
    // Form 0 with the prowl aura in slot 0: the toggle is judged by its aura and not by the form
    // byte.
    p.as(player(0, kProwl, 0x9));
    cast_form(p.w, kProwl);
    EXPECT_EQ(p.sent(), (Sent{{CK::CancelAura, kProwl}}));
    // Clears slot 0, so the aura is gone and the next press casts again.
    p.as(player(0));
    cast_form(p.w, kProwl);
    EXPECT_EQ(p.sent(), (Sent{{CK::CastSpell, kProwl}}));
}

}  // namespace
}  // namespace quarnel_app::ui_shapeshift
