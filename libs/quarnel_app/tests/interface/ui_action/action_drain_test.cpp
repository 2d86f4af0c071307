// The bar edits the interface queued, the attack press with the attack-nearest request and the
// interface's attack call, and the item dropped from the cursor on a unit.
#include "quarnel_app/interface/ui_action/drain.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/interface/script_calls/apply.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_app/interface/ui_action/drop_item.hpp"
#include "quarnel_app/game/ui_action/learned_abilities.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_action {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ca = creature_anim;
using CK = qnet::ClientCommandKind;
using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;

// Runs one system at a time over a small world and then reads what it left behind: the bar, the
// commands sent, the error keys, the log and the cursor. DrainWorld supplies the interface, the
// command channel and the player, while AttackWorld and DropWorld add the resources and units for
// the attack press and the item drop. Tests put their input in first, as a queued edit, a message,
// a script call or a changed field, and then run the system. Reading the commands empties the
// channel, so a later read shows what was sent since. Table rows build a fresh world each, so no
// state passes from one row to the next.
constexpr uint64_t kMe = 0x1;
constexpr uint64_t kFoe = 0x20;
constexpr uint64_t kOther = 0x30;

qnet::ObjectFields fields_of(std::vector<std::pair<uint16_t, uint32_t>> pairs) {
    return qnet::ObjectFields::from_pairs(pairs);
}

// A world with the interface, the channel to the server and the player.
struct DrainWorld {
    engine::World w;
    // The sending half is copied into NetCommands for the systems, and the receiving half stays
    // here for the test to read. As a member with an initializer the channel exists before the
    // constructor body needs it.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player;

    DrainWorld() {
        auto host = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(host.has_value());
        // host() reads this back through the matching non-send lookup; the local value is moved
        // from and must not be used afterwards.
        w.insert_non_send_resource(std::move(*host));
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(PlayerActions{});
        w.insert_resource(UiErrorKeys{});
        // Field 22 starts at 100; cases about a dead player overwrite it with 0 through me().
        player = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe}, engine::Transform{},
                         qnet::ObjectStore{fields_of({{2, 0x19}, {46, 0x8}, {22, 100}, {28, 100}, {35, 3}})});
        // The index is filled by hand, so that a lookup by GUID leads to the spawned entity.
        w.res_mut<qnet::GuidIndex>()->map[kMe] = player;
    }
    // Dereferences without a check, so it must not be called while the interface is taken out of
    // the world, as the last test does for a while.
    quarnel_ui::script::UiScript& host() { return *w.non_send_mut<quarnel_ui::script::UiScript>(); }
    qnet::ObjectFields& me() { return w.get_mut<qnet::ObjectStore>(player)->fields; }
    template <class F>
    void run(F f) {
        // The registration lasts for one run. A test that needs the same system across several
        // runs registers it itself. A failed ASSERT_TRUE leaves this helper alone, and the calling
        // test goes on.
        const auto id = w.register_system("drain", f);
        ASSERT_TRUE(w.run_system(id));
        w.unregister_system(id);
    }
    // This and sent_kinds() empty the same receiver, so commands returned by one are no longer
    // there for the other.
    std::vector<qnet::ClientCommand> sent() { return app_test::take_sent(channel.second); }
    std::vector<CK> sent_kinds() { return app_test::take_sent_kinds(channel.second); }
};

TEST(ActionSets, EachEditStoresOrClearsItsButtonFlagsTheBarAndGoesToTheServerUnchanged) {
    // The type sits in the top byte and the action in the bits below: 128 << 24 | 6948 is
    // 2147490596, which the bar must hold as type 128 and action 6948.
    constexpr uint32_t kItem = (128u << 24) | 6948;
    struct Case {
        const char* what;
        // Counted from 1, while buttons count from 0: slot 12 is button 11. Slot 0 does not wrap
        // below zero but shares button 0 with slot 1.
        uint32_t slot;
        uint32_t packed;
        std::optional<uint8_t> button;  // the button written (none: nothing applied)
        // Empty for two different outcomes, a refused edit and a cleared button; `button` tells
        // them apart.
        std::optional<std::tuple<uint32_t, uint8_t, uint8_t>> stored;  // action, button, type
    };
    const Case cases[] = {
        {"slot 1 is button 0", 1, 133, 0, std::tuple(133u, uint8_t(0), uint8_t(0))},
        {"slot 0 is button 0 too", 0, 133, 0, std::tuple(133u, uint8_t(0), uint8_t(0))},
        {"slot 256 is the last button", 256, 133, 255, std::tuple(133u, uint8_t(255), uint8_t(0))},
        {"slot 257 is past the bar", 257, 133, std::nullopt, std::nullopt},
        {"type byte 128: an item", 12, kItem, 11, std::tuple(6948u, uint8_t(11), uint8_t(128))},
        {"clearing an empty slot", 5, 0, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        DrainWorld d;
        // Has to exist before the run, because the lines counted below are written during it.
        DebugLines lines;
        d.host().model_mut()->action_sets.push_back({c.slot, c.packed});
        d.run(&drain_action_sets);
        const PlayerActions& bar = *d.w.res<PlayerActions>();
        // The flag follows the edit and not its effect: clearing slot 5 finds nothing to remove,
        // yet raises the flag and sends its command.
        EXPECT_EQ(bar.changed, c.button.has_value()) << c.what;
        const auto sent = d.sent();
        // Slot 257 would be button 256, which in eight bits wraps to 0. The checks here show that
        // neither the bar nor the server gets such an edit.
        if (!c.button) {
            EXPECT_TRUE(sent.empty()) << c.what;
            EXPECT_TRUE(bar.buttons.empty()) << c.what;
            EXPECT_EQ(log_lines_with("ui_action: set_action_button lua id 257 out of range — ignored"), 1u) << c.what;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.what;
        const auto* args = sent[0].get<CK::SetActionButton>();
        ASSERT_NE(args, nullptr) << c.what;
        // The button goes out zero-based but the packed value stays whole: the item row sends
        // button 11 with 2147490596, not the split action and type.
        EXPECT_EQ(*args, (qnet::CommandArgs<CK::SetActionButton>{*c.button, c.packed})) << c.what;
        const auto it = bar.buttons.find(*c.button);
        std::optional<std::tuple<uint32_t, uint8_t, uint8_t>> stored;
        // The slot is read from the stored value and not from the map key, so a button filed under
        // the right key with a wrong slot still fails.
        if (it != bar.buttons.end()) stored = std::tuple(it->second.action, it->second.slot, it->second.type);
        EXPECT_EQ(stored, c.stored) << c.what;
    }
}

TEST(ActionSets, AClearRemovesTheButtonAndEditsApplyInQueueOrder) {
    DrainWorld d;
    // Button 2 is the one slot 3 addresses, so the first edit has something to remove.
    d.w.res_mut<PlayerActions>()->buttons[2] = ActionButton{133, 2, 0};
    // Slot 4 is set to 2050, cleared and set to 1000. Only queue order ends with 1000 on button 3:
    // were the clear last the button would be missing, and were 2050 last it would hold 2050.
    d.host().model_mut()->action_sets = {{3, 0}, {4, 2050}, {4, 0}, {4, 1000}};
    d.run(&drain_action_sets);
    const PlayerActions& bar = *d.w.res<PlayerActions>();
    EXPECT_FALSE(bar.buttons.contains(2));
    ASSERT_TRUE(bar.buttons.contains(3));
    EXPECT_EQ(bar.buttons.at(3).action, 1000u) << "the last edit of a slot wins";
    // Edits that a later one overrides are not folded together; the server gets all four.
    EXPECT_EQ(d.sent_kinds(), std::vector<CK>(4, CK::SetActionButton));
    // The drain must leave the queue empty, or the next run would apply and send the same edits
    // again.
    EXPECT_TRUE(d.host().take_action_sets().empty());
}

// The attack press over a small targeting world: the player at the origin, the camera above it
// looking down -Z, the foe ahead.
struct AttackWorld : DrainWorld {
    engine::Entity foe;

    AttackWorld() {
        target::relations::Factions factions;
        // The two keys match what the world writes in field 35: 2 for a spawned unit and 3 for the
        // player.
        factions.catalog.templates[2] = {.faction = 200, .faction_group = 1};
        factions.catalog.templates[3] = {.faction = 300, .faction_group = 4};
        w.insert_resource(std::move(factions));
        w.add_message<ca::SheathRequest>();
        w.add_message<player::StandStateRequest>();
        w.add_message<target::AttackNearestRequest>();
        w.insert_resource(ca::QueuedMeleeSpell{});
        w.insert_resource(ca::AutoRepeatActive{});
        w.insert_resource(ui_loot::LootState{});
        w.insert_resource(ui_loot::LootLatch{});
        w.insert_resource(target::scan::TabHistory{});
        w.insert_resource(target::Selection{});
        w.insert_resource(engine::FrameTime{});
        engine::Transform eye;
        // The foe stands straight ahead at z -10, between the near plane 0.1 and the far plane
        // 1000, so the pick of the nearest enemy can find it on screen.
        eye.translation = {0.0f, 1.0f, 0.0f};
        w.spawn(engine::Camera{}, engine::Projection{engine::Perspective{0.785398f, 16.0f / 9.0f, 0.1f, 1000.0f}}, eye,
                quarnel_world::view::WorldCamera{});
        engine::platform::Window window;
        // 1280 by 720 has the same 16:9 ratio as the projection above.
        window.physical = {1280, 720};
        w.spawn(window, engine::platform::PrimaryWindow{});
        // unit() writes to GuidIndex, which the base constructor has already inserted.
        foe = unit(kFoe, -10.0f);
    }
    // Spawns a unit on the player's line of sight, a negative z being in front, and enters it in
    // the index, so that it can be reached by GUID as well as by entity.
    engine::Entity unit(uint64_t guid, float z) {
        engine::Transform t;
        t.translation = {0.0f, 0.0f, z};
        const auto e = w.spawn(qnet::NetEntity{qnet::EntityKind::Unit, std::nullopt, 1.0f}, qnet::Guid{guid}, t,
                               qnet::ObjectStore{fields_of({{2, 0x9}, {22, 100}, {28, 100}, {35, 2}})});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    // GUID and entity are set as one value so that both name the same unit; the member between
    // them stays empty.
    void select(uint64_t guid, engine::Entity entity) { *w.res_mut<target::Selection>() = {guid, std::nullopt, entity}; }
    void press() {
        // AttackPress arrives as a system parameter, so the call has to be made from inside a
        // running system.
        run([](AttackPress press) { press.attack_target(); });
    }
    std::optional<uint64_t> selected() { return w.res<target::Selection>()->target; }
    std::vector<std::string> errors() { return testing::take_keys(*w.res_mut<UiErrorKeys>()); }
};

TEST(AttackPress, RefusesByThePlayersStateElseSwingsOrStopsTheSwingOnTheTarget) {
    struct Case {
        const char* what;
        bool dead;
        bool selected;
        // Becomes the Engaged component on the player; without a value the player is idle.
        std::optional<uint64_t> swinging_at;
        std::vector<CK> sent;
        std::vector<std::string> errors;
        std::optional<uint64_t> selection;  // after the press
        // Null skips the log check for the row.
        const char* line;
    };
    // The rows follow the order of the decisions: a dead player is refused, an empty selection
    // takes the nearest enemy, and then Engaged is held against the selection. With 0x20 selected,
    // Engaged 0x20 stops the swing, while Engaged 0x30 or none starts one.
    const Case cases[] = {
        {"dead: refused before any pick", true, false, std::nullopt, {}, {"ERR_ATTACK_DEAD"}, std::nullopt, nullptr},
        {"nothing selected: the nearest enemy", false, false, std::nullopt, {CK::SetSelection, CK::AttackSwing}, {}, kFoe,
         "attack swing at 0x20"},
        {"the foe selected, idle", false, true, std::nullopt, {CK::AttackSwing}, {}, kFoe, "attack swing at 0x20"},
        {"a second press on the foe", false, true, kFoe, {CK::AttackStop}, {}, kFoe, "attack toggled off at 0x20"},
        {"swinging at another unit: moves over", false, true, kOther, {CK::AttackSwing}, {}, kFoe,
         "attack swing at 0x20"},
    };
    for (const Case& c : cases) {
        AttackWorld a;
        DebugLines lines;
        if (c.dead) a.me().insert(22, 0);
        if (c.selected) a.select(kFoe, a.foe);
        // kOther has no entity in this world; the row needs only a GUID in Engaged that differs
        // from the selected one.
        if (c.swinging_at) a.w.insert(a.player, ca::Engaged{*c.swinging_at});
        a.press();
        // Order counts in this comparison: where the press picks the foe itself, the selection
        // must reach the server before the swing.
        EXPECT_EQ(a.sent_kinds(), c.sent) << c.what;
        EXPECT_EQ(a.errors(), c.errors) << c.what;
        EXPECT_EQ(a.selected(), c.selection) << c.what;
        if (c.line) {
            EXPECT_EQ(log_lines_with(c.line), 1u) << c.what;
        }
    }
}

TEST(AttackNearest, RequestsOfAFrameMakeOnePressAndNoneWithASelection) {
    AttackWorld a;
    // One registration serves all the runs below. DrainWorld::run would make a new system each
    // time and lose whatever the system keeps between runs.
    const auto probe = a.w.register_system("probe", &attack_nearest_probe);
    const auto request = [&] { a.w.res_mut<engine::Messages<target::AttackNearestRequest>>()->write({}); };
    request();
    request();
    ASSERT_TRUE(a.w.run_system(probe));
    // Two requests were waiting, and one pair of commands comes out, not two.
    EXPECT_EQ(a.sent_kinds(), (std::vector<CK>{CK::SetSelection, CK::AttackSwing}));
    ASSERT_TRUE(a.w.run_system(probe));
    EXPECT_TRUE(a.sent().empty()) << "the requests were consumed";

    // The foe is selected now: a request presses nothing and is consumed.
    request();
    ASSERT_TRUE(a.w.run_system(probe));
    EXPECT_TRUE(a.sent().empty());
    *a.w.res_mut<target::Selection>() = {};
    // With the selection empty again nothing else holds a press back, so silence here shows that
    // the run before used the request up.
    ASSERT_TRUE(a.w.run_system(probe));
    EXPECT_TRUE(a.sent().empty()) << "a consumed request does not press later";
}

// The call goes through the script call dispatch, as the programs serve it.
TEST(AttackCalls, TheInterfacesAttackCallIsThePress) {
    AttackWorld a;
    a.w.insert_non_send_resource(ui_script::InstalledHost(a.w));
    const auto serve = [&] { script_calls::apply_script_calls(a.w); };
    ASSERT_TRUE(a.host().run("AttackTarget()").has_value());
    // Changed between the script call and its serving. The refusal that follows shows that the
    // call only queues, and that the player's state is read when the call is served.
    a.me().insert(22, 0);
    serve();
    EXPECT_EQ(a.errors(), (std::vector<std::string>{"ERR_ATTACK_DEAD"}));
    EXPECT_TRUE(a.sent().empty());

    a.me().insert(22, 100);
    // A new call is needed for the swing. The single pair of commands below shows that the refused
    // call is not pressed again beside it.
    ASSERT_TRUE(a.host().run("AttackTarget()").has_value());
    serve();
    EXPECT_EQ(a.sent_kinds(), (std::vector<CK>{CK::SetSelection, CK::AttackSwing}));
    serve();
    EXPECT_TRUE(a.sent().empty()) << "each call presses once";
}

// The pet, an item of food in the first backpack slot on the cursor, and the cast path's resources.
struct DropWorld : DrainWorld {
    // Both GUIDs have non-zero upper and lower halves, so a half lost or swapped on its way
    // through the 32-bit fields shows up in the comparisons.
    static constexpr uint64_t kPet = 0xF140000000000050ull;
    static constexpr uint64_t kFood = 0x4000000000000031ull;
    static constexpr uint32_t kFeedPet = 6991;
    engine::Entity pet;

    DropWorld() {
        w.add_message<quarnel_world::wmo_portal::pick::WorldClick>();
        w.insert_resource(spell::inflight::PendingCast{});
        w.insert_resource(spell::targeting::SpellTargeting{});
        w.insert_resource(spell::cooldowns::Cooldowns{});
        w.insert_resource(CastErrors{});
        w.insert_resource(target::PressPick{});
        LearnedAbilities learned;
        learned.feed_pet = kFeedPet;
        w.insert_resource(learned);
        ui_pet::PetBar bar;
        bar.pet_guid = kPet;
        w.insert_resource(std::move(bar));
        pet = w.spawn(qnet::Guid{kPet}, qnet::ObjectStore{});
        w.res_mut<qnet::GuidIndex>()->map[kPet] = pet;
        // Needs the pet entity and its ObjectStore, so it comes after the spawn. Rows may call it
        // again to put another owner in place.
        created_by(kMe);
        const auto food = w.spawn(qnet::Guid{kFood}, qnet::ObjectStore{fields_of({{2, 0x3}, {3, 4536}, {14, 5}})});
        w.res_mut<qnet::GuidIndex>()->map[kFood] = food;
        // A GUID takes two fields, low half first: 0x4000000000000031 becomes 0x31 in field 532
        // and 0x40000000 in field 533.
        me().insert(532, uint32_t(kFood));
        me().insert(533, uint32_t(kFood >> 32));
        quarnel_ui::script::cursor::CursorItem item;
        item.bag = 0;
        // The cursor counts slots from 1, so slot 1 of bag 0 is the backpack's first position,
        // whose GUID was written to fields 532 and 533 above.
        item.slot = 1;
        item.item_id = 4536;
        host().model_mut()->cursor->payload = quarnel_ui::script::cursor::payload::Item{item};
    }
    // Overwrites the creator's GUID, low half first, so the last call decides whose pet it is.
    void created_by(uint64_t owner) {
        auto& fields = w.get_mut<qnet::ObjectStore>(pet)->fields;
        fields.insert(14, uint32_t(owner));
        fields.insert(15, uint32_t(owner >> 32));
        fields.insert(146, 883);
    }
    void drop() {
        const auto id = w.register_system("drop", &drop_item_on_unit);
        ASSERT_TRUE(w.run_system(id));
        w.unregister_system(id);
    }
    bool cursor_holds_item() { return host().cursor_payload().has_value(); }
};

TEST(DropItemOnUnit, OnlyThePlayersOwnPetTakesTheFoodEveryOtherDropKeepsTheCursor) {
    struct Case {
        const char* what;
        const char* lua;  // empty: a world click on the pet instead
        uint64_t owner;
        bool fed;
        const char* line;
    };
    // The first row is refused for its unit token although the pet is the player's own, the second
    // for its owner 0x99, which is not kMe. Both feeding routes must log the same line. The
    // decimal number is 2^62 + 49, which is kFood.
    const Case cases[] = {
        {"dropped on the target", "DropItemOnUnit('target')", kMe, false,
         "DropItemOnUnit(target) — only the pet leg is modelled; refused, payload kept"},
        {"a pet someone else made", "DropItemOnUnit('pet')", 0x99, false,
         "DropItemOnUnit(\"pet\") — not a pet I summoned; refused, payload kept"},
        // The item's GUID in decimal.
        {"the player's own pet", "DropItemOnUnit('pet')", kMe, true,
         "DropItemOnUnit(\"pet\") — Feed Pet 6991 at item 4611686018427387953"},
        {"a world click on the own pet", "", kMe, true,
         "DropItemOnUnit(\"pet\") — Feed Pet 6991 at item 4611686018427387953"},
    };
    for (const Case& c : cases) {
        DropWorld d;
        DebugLines lines;
        d.created_by(c.owner);
        if (*c.lua) {
            ASSERT_TRUE(d.host().run(c.lua).has_value()) << c.what;
        } else {
            // The click message carries no unit; the pet is found through the hovered unit, so
            // this must be set before the system runs.
            d.w.res_mut<target::PressPick>()->hovered.unit = DropWorld::kPet;
            d.w.res_mut<engine::Messages<quarnel_world::wmo_portal::pick::WorldClick>>()->write({});
        }
        // Both routes only record the drop, and this one run serves whichever was used.
        d.drop();
        const auto sent = d.sent();
        EXPECT_EQ(log_lines_with(c.line), 1u) << c.what;
        // The cursor empties exactly when the pet is fed; a refusal must not cost the player the
        // item.
        EXPECT_EQ(d.cursor_holds_item(), !c.fed) << c.what;
        if (!c.fed) {
            EXPECT_TRUE(sent.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.what;
        const auto* cast = sent[0].get<CK::CastSpellItem>();
        ASSERT_NE(cast, nullptr) << sent[0].debug();
        // The cast names the food by its GUID, not the pet, although the drop was made on the pet.
        EXPECT_EQ(*cast, (qnet::CommandArgs<CK::CastSpellItem>{DropWorld::kFeedPet, DropWorld::kFood})) << c.what;
    }
}

// A cursor slot past every position finds no item, so the first item of the container is not fed
// in its place.
TEST(DropItemOnUnit, ACursorSlotPastEveryPositionKeepsTheCursor) {
    DropWorld d;
    // 257 cut to eight bits is 1, the food's own slot, so a narrowed slot number would feed the
    // item after all. std::get relies on the constructor having put an Item there.
    std::get<quarnel_ui::script::cursor::payload::Item>(*d.host().model_mut()->cursor->payload).item.slot = 257;
    ASSERT_TRUE(d.host().run("DropItemOnUnit('pet')").has_value());
    d.drop();
    EXPECT_TRUE(d.sent().empty());
    EXPECT_TRUE(d.cursor_holds_item());
}

TEST(DropItemOnUnit, WithoutTheFeedPetSpellOrTheInterfaceNothingHappens) {
    DropWorld d;
    // An empty feed_pet stands for a player without the spell; the drop then sends nothing and
    // leaves the item on the cursor.
    d.w.res_mut<LearnedAbilities>()->feed_pet.reset();
    ASSERT_TRUE(d.host().run("DropItemOnUnit('pet')").has_value());
    d.drop();
    EXPECT_TRUE(d.sent().empty());
    EXPECT_TRUE(d.cursor_holds_item());

    // Without the interface the click stays unread: it feeds the pet once the interface is back.
    d.w.res_mut<LearnedAbilities>()->feed_pet = DropWorld::kFeedPet;
    // Kept aside and put back later, with the food still on its cursor. Until then host() has
    // nothing to return.
    auto host = d.w.remove_resource<quarnel_ui::script::UiScript>();
    ASSERT_TRUE(host.has_value());
    d.w.res_mut<target::PressPick>()->hovered.unit = DropWorld::kPet;
    d.w.res_mut<engine::Messages<quarnel_world::wmo_portal::pick::WorldClick>>()->write({});
    // The same registered system must run before and after the interface returns; drop() would use
    // a new one for each run.
    const auto id = d.w.register_system("drop", &drop_item_on_unit);
    ASSERT_TRUE(d.w.run_system(id));
    EXPECT_TRUE(d.sent().empty());
    d.w.insert_non_send_resource(std::move(*host));
    // No second click is written, so the cast below can come only from the one left waiting.
    ASSERT_TRUE(d.w.run_system(id));
    EXPECT_EQ(d.sent_kinds(), (std::vector<CK>{CK::CastSpellItem}));
}

}  // namespace
}  // namespace quarnel_app::ui_action
