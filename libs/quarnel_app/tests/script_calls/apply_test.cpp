// The action button presses the interface queued: each press does what its slot's button holds, in
// queue order, and a press that cannot act sends nothing.
#include "quarnel_app/script_calls/apply.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/items/items.hpp"
#include "quarnel_app/net/io/command.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/spell/cooldowns.hpp"
#include "quarnel_app/spell/inflight.hpp"
#include "quarnel_app/spell/targeting.hpp"
#include "quarnel_app/ui_action/cast_errors.hpp"
#include "quarnel_app/ui_action/errors.hpp"
#include "quarnel_app/ui_action/player_actions.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_app/tests/sent_commands.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::script_calls {
namespace {

namespace qnet = ::quarnel_app::net;
using CK = qnet::ClientCommandKind;
using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;
using ui_action::ActionButton;

// The guid has to match in three places: SelfGuid, the player's Guid component and the key in
// GuidIndex.
constexpr uint64_t kMe = 0x1;
// kBolt goes into spell buttons, kTonic and kPebble into item buttons. The fixture adds no
// template for either item, which the item test below relies on.
constexpr uint32_t kBolt = 133, kTonic = 2302, kPebble = 2305;

// The interface, the channel to the server, the bar and the player.
struct PressWorld {
    engine::World w;
    // Both ends stay here: a copy of the sender goes into the world's NetCommands, and sent()
    // reads the receiver to see what a press sent.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player;

    PressWorld() {
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        ui_script::install_vm(w, std::move(*vm));
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(qnet::GuidIndex{});
        w.init_resource<ui_action::PlayerActions>();
        w.init_resource<ui_action::UiErrorKeys>();
        w.init_resource<ui_action::CastErrors>();
        w.init_resource<items::Items>();
        w.init_resource<spell::targeting::SpellTargeting>();
        w.init_resource<spell::inflight::PendingCast>();
        w.init_resource<spell::cooldowns::Cooldowns>();
        // The field at index 22 is the one the dead player's test sets to 0, so the 100 here gives
        // the other tests a living player.
        player = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe}, engine::Transform{},
                         qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {22, 100}, {28, 100}})});
        // The index can only be filled now, because the entity it points to exists only after the
        // spawn.
        w.res_mut<qnet::GuidIndex>()->map[kMe] = player;
    }
    // The button number counts from 0 while UseAction counts from 1: put(0, ...) fills what
    // UseAction(1) presses, and put(5, ...) what UseAction(6) presses.
    void put(uint8_t button, uint32_t action, uint8_t type) {
        w.res_mut<ui_action::PlayerActions>()->buttons[button] = ActionButton{action, button, type};
    }
    // Runs the interface's Lua, then one frame of the presses.
    void press(const std::string& lua) {
        // A Lua error leaves press before the queued calls are applied, but only press: the test
        // that called it goes on and may fail again further down.
        ASSERT_TRUE(ui_script::installed_vm(w)->run(lua).has_value()) << lua;
        apply_script_calls(w);
    }
    std::vector<qnet::ClientCommand> sent() { return app_test::take_sent(channel.second); }
};

TEST(ActionPresses, APressThatCannotActSendsNothing) {
    struct Case {
        const char* what;
        const char* lua;
        const char* line;  // the debug line it leaves, or empty
    };
    // Each case presses one slot of a bar that holds just a macro in slot 3 and an unknown kind in
    // slot 6. Slot 4 was never filled. Slot 258 would be button 257, which a uint8_t button number
    // cannot hold; its line is empty, so no log line is looked for.
    const Case cases[] = {
        {"an empty slot", "UseAction(4)", "ui_action: UseAction(4) on an empty slot"},
        {"a slot past the bar", "UseAction(258)", ""},
        {"a macro", "UseAction(3)", "ui_action: macro action 3 (macro 7) is not run from the bar yet"},
        {"an unknown kind", "UseAction(6)", "ui_action: action 6 kind 0x20 has no use path"},
    };
    // A fresh world for each case keeps one case's commands and queued calls out of the next one's
    // checks.
    for (const Case& c : cases) {
        PressWorld p;
        p.put(2, 7, ui_action::kActionMacro);
        p.put(5, 9, 0x20);
        DebugLines lines;
        p.press(c.lua);
        EXPECT_TRUE(p.sent().empty()) << c.what;
        if (*c.line) {
            EXPECT_EQ(log_lines_with(c.line), 1u) << c.what;
        }
        // A press that is refused must still leave the queue, or the next frame would serve it
        // again.
        EXPECT_TRUE(ui_script::installed_vm(p.w)->take_script_calls().empty()) << c.what << ": the press is taken";
    }
}

TEST(ActionPresses, ASpellWaitingForItsTargetIsPickedNoMoreWhenItsSlotIsPressedAgain) {
    PressWorld p;
    p.put(0, kBolt, ui_action::kActionSpell);
    // Setting the spell by hand stands for an earlier press that left this spell waiting, so the
    // single press below is already the second one.
    p.w.res_mut<spell::targeting::SpellTargeting>()->spell_id = kBolt;
    DebugLines lines;
    p.press("UseAction(1)");
    EXPECT_FALSE(p.w.res<spell::targeting::SpellTargeting>()->waiting());
    EXPECT_EQ(log_lines_with("ui_action: cast 133 re-pressed — targeting toggles off"), 1u);
    EXPECT_TRUE(p.sent().empty());
}

TEST(ActionPresses, AnItemWithoutItsTemplateAsksForItOnceAndEachPressOfAFrameIsServedInOrder) {
    PressWorld p;
    p.put(0, kTonic, ui_action::kActionItem);
    p.put(1, kPebble, ui_action::kActionItem);
    DebugLines lines;
    // With these buttons the queue reads kPebble, kTonic, kPebble. The first two presses each ask
    // for a template and the third finds its request already made, so 2305 and then 2302 go out.
    p.press("UseAction(2); UseAction(1); UseAction(2)");
    std::vector<uint32_t> asked;
    // Other kinds of command are passed over; the first argument of an ItemQuery is the item's
    // entry.
    for (const auto& c : p.sent())
        if (const auto* args = c.get<CK::ItemQuery>()) asked.push_back(std::get<0>(*args));
    EXPECT_EQ(asked, (std::vector<uint32_t>{kPebble, kTonic})) << "in queue order, each entry asked once";
    // Only the request is held back the second time. Both presses of slot 2 are still served and
    // each leaves its own line, hence 2 lines for one query.
    EXPECT_EQ(log_lines_with("ui_action: item action 2 (entry 2305) has no template yet — skipped"), 2u);
}

TEST(ActionPresses, TheMeleeAttackSpellOfADeadPlayerSwingsAtNothing) {
    PressWorld p;
    p.put(0, 6603, ui_action::kActionSpell);
    // Field 22 at 0 is what makes the player count as dead, and it has to be set before the press.
    p.w.get_mut<qnet::ObjectStore>(p.player)->fields.insert(22, 0);
    p.press("UseAction(1)");
    EXPECT_TRUE(p.sent().empty());
    // The refusal is made on this side: it shows up as one failure in CastErrors while the channel
    // stays empty.
    EXPECT_EQ(p.w.res<ui_action::CastErrors>()->failures.size(), 1u) << "the dead caster's refusal";
}

}  // namespace
}  // namespace quarnel_app::script_calls
