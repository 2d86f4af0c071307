// The click dispatch and the game-object use over a small world: the player at the origin, one
// unit, corpse or game object placed along -Z, and a press snapshot naming it.
#include "quarnel_app/interface/target/click.hpp"
#include "quarnel_app/game/target/scan.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "quarnel_assets/trace.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/cursor_sources.hpp"
#include "quarnel_app/tests/interface/target/seam_world.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"
#include "quarnel_app/interface/ui_binder/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_formats/lock_type.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::target::click {
namespace {

namespace ca = quarnel_app::creature_anim;
namespace qnet = quarnel_app::net;
using K = qnet::ClientCommandKind;
using Fields = std::vector<std::pair<uint16_t, uint32_t>>;
using quarnel_world::wmo_portal::pick::WorldClick;
using quarnel_world::wmo_portal::pick::WorldRightClick;
using scan::deselect;

constexpr uint64_t kMe = 0x1;
constexpr uint64_t kNpc = 0xF130000000000042ull;
constexpr uint64_t kChest = 0xF110000000000077ull;
// The two spell ids must differ, because the insignia test tells from the id in the cast which of
// the two known abilities was used.
constexpr uint32_t kSkinning = 8613, kInsignia = 21651;

// Gives a living unit: type mask 0x9 in field 2 and 100 in fields 22 and 28. The defaults go in
// front of the extra pairs, as in dead_unit and object, so a case can replace one by naming the
// same field again.
Fields unit(Fields extra) {
    extra.insert(extra.begin(), {{2, 0x9}, {22, 100}, {28, 100}});
    return extra;
}
// Differs from unit() in field 22 alone: 0 there means dead, while field 28 keeps its 100.
Fields dead_unit(Fields extra) {
    extra.insert(extra.begin(), {{2, 0x9}, {22, 0}, {28, 100}});
    return extra;
}
// The mask 0x21 has the game-object bit 0x20, which place() turns into the entity kind. Field 21
// holds the object type that decides how a use is handled.
Fields object(uint32_t type, Fields extra = {}) {
    extra.insert(extra.begin(), {{2, 0x21}, {21, type}});
    return extra;
}

// Holds what the click systems take as parameters, with empty defaults. Resources that matter to
// single tests, such as DeathNet, BinderState or PlateClicks, are inserted by those tests, so the
// other tests also run the dispatch without them.
struct ClickWorld : seam_test::SeamWorld {
    engine::Entity me;

    explicit ClickWorld(Fields my_fields = {}) {
        w.add_message<WorldClick>();
        w.add_message<WorldRightClick>();
        w.add_message<DeselectGuid>();
        w.add_message<ui_dialog_verbs::MeetingStoneUse>();
        w.add_message<sound::greeting::NpcGreetingRequest>();
        w.insert_resource(PressPick{});
        w.insert_resource(ClickConfig{});
        w.insert_resource(player::Player{});
        w.insert_resource(ca::gesture::GestureQueue{});
        w.insert_resource(ui_action::CastErrors{});
        w.insert_resource(ui_action::GoOpenerCasts{});
        w.insert_resource(ui_action::LearnedAbilities{});
        w.insert_resource(ui_mail::MailOpen{});
        w.insert_resource(ui_item_text::ItemTextOpen{});
        my_fields.insert(my_fields.begin(), {{2, 0x19}, {22, 100}, {28, 100}});
        me = spawn_self(kMe, qnet::ObjectFields::from_pairs(my_fields));
    }
    // The entity layer's kind follows the object's type mask, as a creation block gives both.
    engine::Entity place(uint64_t guid, float yards, Fields fields) {
        // A mask given twice ends as the last one, in line with how later pairs replace earlier
        // ones elsewhere in these fixtures.
        uint32_t mask = 0;
        for (const auto& [field, value] : fields)
            if (field == 2) mask = value;
        // The order of the bits matters: a player's mask 0x19 contains the unit bit 0x08 too, so
        // 0x10 has to be tested before it. A corpse with 0x81 is caught by the first test.
        const auto kind = (mask & 0x80)   ? qnet::EntityKind::Corpse
                          : (mask & 0x20) ? qnet::EntityKind::GameObject
                          : (mask & 0x10) ? qnet::EntityKind::Player
                          : (mask & 0x08) ? qnet::EntityKind::Unit
                                          : qnet::EntityKind::Other;
        qnet::NetEntity body;
        body.kind = kind;
        const auto e = w.spawn(qnet::Guid{guid}, engine::Transform::from_translation({0.0f, 0.0f, -yards}),
                               qnet::ObjectStore{qnet::ObjectFields::from_pairs(fields)}, body);
        // Without this entry a guid from a press snapshot or a walk could not be turned back into
        // the entity.
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    // Switches from refusing what is out of reach to walking there. It is off by default, so the
    // out-of-reach rows that do not call this expect an error or silence.
    void auto_interact() { w.res_mut<player::approach::Approach>()->auto_interact = true; }
    template <class F>
    void run(F f) {
        // Registers a new system for every call, which suits single steps. A test that checks how
        // clicks carry over between frames keeps one registered system instead, as frame() does.
        const auto id = w.register_system("click", f);
        ASSERT_TRUE(w.run_system(id));
        w.unregister_system(id);
    }
    // One system across frames, so its message cursor carries over as in the schedule.
    std::optional<engine::SystemId> right_clicks;
    // Writes the wanted number of clicks first and then runs one frame, so right_click(2) means
    // two clicks in the same frame and not two frames.
    void right_click(int times = 1) {
        for (int i = 0; i < times; ++i) w.res_mut<engine::Messages<WorldRightClick>>()->write({});
        frame();
    }
    void frame() {
        if (!right_clicks) right_clicks = w.register_system("act_on_right_click", &act_on_right_click);
        ASSERT_TRUE(w.run_system(*right_clicks));
    }
    // What went to the server, the selection's own messages left out.
    std::vector<K> sent() {
        // Every right click on a unit also selects it, so the filter keeps that message from
        // appearing in each expected list. Draining the channel means that the next call starts
        // from empty.
        std::vector<K> out;
        while (auto c = channel.second.try_recv())
            if (c->kind() != K::SetSelection) out.push_back(c->kind());
        return out;
    }
    std::vector<std::string> errors() { return quarnel_app::ui_action::testing::keys_of(*w.res<quarnel_app::ui_action::UiErrorKeys>()); }
    // The queued openers of one kind, in queue order.
    template <class T>
    std::vector<T> openers() {
        // The queue holds different kinds of openers in one variant; get_if keeps those of type T
        // and skips the others.
        std::vector<T> out;
        for (const auto& entry : w.res<ui_action::GoOpenerCasts>()->entries)
            if (const auto* e = std::get_if<T>(&entry)) out.push_back(*e);
        return out;
    }
    // The entities the clicks asked greetings of since the last look.
    std::vector<engine::Entity> greeted() {
        std::vector<engine::Entity> out;
        auto& requests = *w.res_mut<engine::Messages<sound::greeting::NpcGreetingRequest>>();
        // The cursor belongs to the fixture, so a request returned once is not returned again. An
        // empty result therefore means that nothing was asked since the last call.
        for (const auto* r : requests.read(greeting_cursor)) out.push_back(r->entity);
        return out;
    }
    engine::MessageCursor greeting_cursor;
    const player::approach::Approach& walk() { return *w.res<player::approach::Approach>(); }
    PressPick& press() { return *w.res_mut<PressPick>(); }
};

// Builds the snapshot a press would have left. The distance is fixed at 3 yards whatever the
// placement, so a test about reach sets the cursor flag or relies on the entity's position. A fork
// sets the flag and the attack cursor together.
PressPick unit_pick(engine::Entity e, uint64_t guid, bool unable = false, bool fork = false) {
    PressPick p;
    p.hovered.unit = guid;
    p.hovered.unit_entity = e;
    p.hovered.distance = 3.0f;
    p.cursor.unable = unable;
    p.cursor.kind = fork ? CursorKind::Attack : CursorKind::Speak;
    p.fork.value = fork;
    return p;
}
// The same 3 yards as in unit_pick, so a snapshot that combines both has a tie until a test
// changes one distance.
PressPick object_pick(engine::Entity e, uint64_t guid, bool unable = false) {
    PressPick p;
    p.object.object = guid;
    p.object.entity = e;
    p.object.distance = 3.0f;
    p.cursor.unable = unable;
    p.cursor.kind = CursorKind::Interact;
    return p;
}

struct UnitCase {
    const char* name;
    Fields mine;
    Fields target;
    bool learned_skinning;
    bool fork;
    bool unable;
    std::vector<K> sent;
    std::vector<std::string> errors;
};

// Each row changes the fields of the player or the unit and names the one leg that must follow.
// Field 147 holds the services, 143 the loot state, 46 the unit flags and 133 the mount. The rows
// with empty lists matter as much: they show which states must stay silent.
TEST(ClickDispatch, RightClickOnAUnitTakesTheLegItsStateNames) {
    const std::vector<UnitCase> cases = {
        {"gossip opener", {}, unit({{147, 0x1}}), false, false, false, {K::GossipHello}, {}},
        {"quest giver without a status opens the vendor", {}, unit({{147, 0x2 | 0x4}}), false, false, false,
         {K::ListInventory}, {}},
        {"trainer", {}, unit({{147, 0x10}}), false, false, false, {K::TrainerList}, {}},
        {"banker", {}, unit({{147, 0x100}}), false, false, false, {K::BankerActivate}, {}},
        {"stable master", {}, unit({{147, 0x2000}}), false, false, false, {K::ListStabledPets}, {}},
        {"repair alone is no service", {}, unit({{147, 0x4000}}), false, false, false, {}, {}},
        {"spirit healer while alive is silent", {}, unit({{147, 0x20}}), false, false, false, {}, {}},
        {"out of reach without approach", {}, unit({{147, 0x1}}), false, false, true, {}, {}},
        {"dead and lootable", {}, dead_unit({{143, 0x1}}), false, false, false, {K::Loot}, {}},
        {"loot while sitting", {{138, 1}}, dead_unit({{143, 0x1}}), false, false, false, {},
         {"ERR_LOOT_NOTSTANDING"}},
        {"mounted over a skinnable corpse skins", {{133, 2410}}, dead_unit({{143, 0x1}, {46, 0x04000000}}), true,
         false, false, {}, {}},
        {"mounted without the skill: no leg", {{133, 2410}}, dead_unit({{143, 0x1}, {46, 0x04000000}}), false, false,
         false, {}, {}},
        {"skinnable on foot", {}, dead_unit({{46, 0x04000000}}), true, false, false, {K::CastSpell}, {}},
        {"dead but tapped-dead flag reads alive", {}, dead_unit({{143, 0x20}, {147, 0x1}}), false, false, false,
         {K::GossipHello}, {}},
        {"attack fork swings", {}, unit({{147, 0x1}}), false, true, false, {K::AttackSwing}, {}},
        {"mounted may not swing", {{133, 2410}}, unit({}), false, true, false, {}, {}},
        {"stunned may not swing", {{46, 0x40000}}, unit({}), false, true, false, {}, {}},
        {"fleeing may not swing", {{46, 0x800000}}, unit({}), false, true, false, {}, {}},
        {"confused may not swing", {{46, 0x400000}}, unit({}), false, true, false, {}, {}},
        {"charmed by another may not swing", {{10, 0x77}, {11, 0xF1300000}}, unit({}), false, true, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickWorld s(c.mine);
        // Skinning is known only in the rows that ask for it. For the mounted player over a
        // skinnable corpse neither list shows a difference; the refusal goes to CastErrors, which
        // the mounted skinning test reads.
        if (c.learned_skinning) s.w.res_mut<ui_action::LearnedAbilities>()->skinning = kSkinning;
        const auto npc = s.place(kNpc, 3.0f, c.target);
        // The snapshot carries what the cursor showed at the press. The same unit with unable set
        // gives the silent out-of-reach row, and with fork set it is attacked although it offers
        // gossip.
        s.press() = unit_pick(npc, kNpc, c.unable, c.fork);
        s.right_click();
        EXPECT_EQ(s.sent(), c.sent);
        EXPECT_EQ(s.errors(), c.errors);
        EXPECT_EQ(s.w.res<Selection>()->target, std::optional(kNpc)) << "a right click selects";
    }
}

// The unit has both the quest bit 0x2 and the vendor bit 0x4, so the status alone decides. The
// rows 1 and 2 stand on either side of the threshold, and a missing status behaves like 0.
TEST(ClickDispatch, AQuestGiverThatVendsOpensTheQuestOnlyWithAStatusOfTwoOrMore) {
    struct Case {
        std::optional<uint32_t> status;
        K sent;
    };
    const Case cases[] = {
        {std::nullopt, K::ListInventory}, {0, K::ListInventory}, {1, K::ListInventory},
        {2, K::QuestgiverHello},          {8, K::QuestgiverHello},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status ? std::to_string(*c.status) : "no status");
        ClickWorld s;
        auto& giver = s.w.init_resource<ui_quest::QuestGiver>();
        // Stored under the next guid with a value that would open the quest, so a lookup that
        // ignored the guid would fail the rows that expect the vendor.
        giver.set_status(kNpc + 1, 5);  // another NPC's status says nothing of this one
        if (c.status) giver.set_status(kNpc, *c.status);
        const auto npc = s.place(kNpc, 3.0f, unit({{147, 0x2 | 0x4}}));
        s.press() = unit_pick(npc, kNpc);
        s.right_click();
        EXPECT_EQ(s.sent(), std::vector<K>{c.sent});
    }
}

// The interface's script host with something on its cursor; the player carries an item in the
// first backpack slot.
constexpr uint64_t kPackItem = 0x4000000000000031ull;
// The guid of the item fills two fields: 532 gets 0x31 and 533 gets 0x40000000. The item itself
// must be placed as an entity by the test.
Fields carrying_in_first_pack_slot() { return {{532, uint32_t(kPackItem)}, {533, uint32_t(kPackItem >> 32)}}; }
// Installs a script host in the world and then puts the payload on its cursor. The returned
// reference points into the world, so it may be used only while that world lives; the tests read
// the cursor through it after the click.
quarnel_ui::script::UiScript& install_script(ClickWorld& s, std::optional<quarnel_ui::script::cursor::CursorPayload> held) {
    auto vm = quarnel_ui::script::UiScript::create();
    EXPECT_TRUE(vm.has_value());
    ui_script::install_vm(s.w, std::move(*vm));
    auto& host = *ui_script::installed_vm(s.w);
    host.model_mut()->cursor->payload = std::move(held);
    return host;
}
// The slot counts from 1 as the interface does: slot 1 of bag 0 is the first backpack slot and
// slot 2 the next one, which is empty in these tests. The item id 2589 equals field 3 of the item
// placed by the vendor test.
quarnel_ui::script::cursor::payload::Item pack_item(int64_t bag, uint32_t slot) {
    quarnel_ui::script::cursor::CursorItem item;
    item.bag = bag;
    item.slot = slot;
    item.item_id = 2589;
    return {item};
}

TEST(ClickDispatch, AVendorClickSellsTheItemOnTheInterfaceCursor) {
    namespace payload = quarnel_ui::script::cursor::payload;
    struct Case {
        const char* name;
        std::optional<quarnel_ui::script::cursor::CursorPayload> held;
        bool sold;
    };
    const Case cases[] = {
        {"the first backpack slot's item", pack_item(0, 1), true},
        {"slot 0 reads as the first slot", pack_item(0, 0), true},
        {"an empty backpack slot", pack_item(0, 2), false},
        {"a spell is no item", payload::Spell{"spell", std::nullopt, 1, 133, false}, false},
        {"nothing held", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickWorld s(carrying_in_first_pack_slot());
        s.place(kPackItem, 0.0f, {{3, 2589}});
        auto& host = install_script(s, c.held);
        // The unit is a vendor that also repairs. With nothing to sell, the click falls back to
        // ListInventory.
        const auto vendor = s.place(kNpc, 3.0f, unit({{147, 0x4 | 0x4000}}));
        s.press() = unit_pick(vendor, kNpc);
        s.right_click();
        std::vector<qnet::ClientCommand> sent;
        // Collects whole commands instead of calling sent(), because the arguments of the sale are
        // compared as well as its kind.
        while (auto command = s.channel.second.try_recv())
            if (command->kind() != K::SetSelection) sent.push_back(std::move(*command));
        // Must hold before sent[0] is read. It also states that a sale replaces the listing of the
        // stock: one command goes out in either case.
        ASSERT_EQ(sent.size(), 1u);
        if (c.sold) {
            const auto* sale = sent[0].get<K::SellItem>();
            ASSERT_NE(sale, nullptr) << "sold instead of listing the stock";
            EXPECT_EQ(*sale, std::make_tuple(kNpc, kPackItem, uint8_t{0}));
            EXPECT_FALSE(host.cursor_payload()) << "the sold item leaves the cursor";
        } else {
            EXPECT_EQ(sent[0].kind(), K::ListInventory);
            EXPECT_EQ(host.cursor_payload(), c.held) << "the cursor keeps what it held";
        }
    }
}

// A right click on nothing that takes a click empties the interface cursor; a unit or a game object
// under the press keeps it (the click acts on them), a corpse does not.
TEST(ClickDispatch, ARightClickOnNothingEmptiesTheInterfaceCursor) {
    struct Case {
        const char* name;
        bool unit, corpse, object, clicked;
        bool emptied;
    };
    const Case cases[] = {
        {"open ground", false, false, false, true, true},
        {"a corpse", false, true, false, true, true},
        {"a unit", true, false, false, true, false},
        {"a game object", false, false, true, true, false},
        {"no right click", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickWorld s;
        auto& host = install_script(s, pack_item(0, 1));
        PressPick p;
        // A bare entity is enough, since the system is asked only whether the snapshot names a
        // unit, a corpse or an object. The last row writes no message, so it shows that a snapshot
        // without a click leaves the cursor alone.
        const engine::Entity e = s.w.spawn_empty();
        if (c.unit) p.hovered.unit_entity = e;
        if (c.corpse) p.hovered.corpse_entity = e;
        if (c.object) p.object.entity = e;
        s.press() = p;
        if (c.clicked) s.w.res_mut<engine::Messages<WorldRightClick>>()->write({});
        s.run(&world_right_click_payload);
        EXPECT_EQ(host.cursor_payload().has_value(), !c.emptied);
    }
}

// A known skinning spell reaches the cast check while mounted, and the refusal is made on the
// client: no packet, but a cast failure with the spell and its reason. On foot the same corpse
// yields a CastSpell, as the table of right clicks shows.
TEST(ClickDispatch, MountedSkinningRefusesLocallyUnlessTheSpellAllowsIt) {
    ClickWorld s({{133, 2410}});
    s.w.res_mut<ui_action::LearnedAbilities>()->skinning = kSkinning;
    const auto npc = s.place(kNpc, 3.0f, dead_unit({{46, 0x04000000}}));
    s.press() = unit_pick(npc, kNpc);
    s.right_click();
    EXPECT_TRUE(s.sent().empty());
    const auto& failures = s.w.res<ui_action::CastErrors>()->failures;
    // Asserted rather than expected, because the next lines read the first element.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].spell, kSkinning);
    EXPECT_EQ(failures[0].reason, kNotMounted);
}

// The ghost bit 0x10 in field 190 makes the difference to the living player, for whom the same
// healer stays silent. The click stores the healer and raises the count by one, and no command
// goes out.
TEST(ClickDispatch, AGhostAtASpiritHealerAwaitsTheConfirmation) {
    ClickWorld s({{190, 0x10}});
    s.w.insert_resource(death::DeathNet{});
    const auto healer = s.place(kNpc, 3.0f, unit({{147, 0x20}}));
    s.press() = unit_pick(healer, kNpc);
    s.right_click();
    EXPECT_TRUE(s.sent().empty());
    EXPECT_EQ(s.w.res<death::DeathNet>()->spirit_healer, std::optional(kNpc));
    EXPECT_EQ(s.w.res<death::DeathNet>()->healer_count, 1u);
}

// A right-click on an innkeeper makes the bind offer on the client side: nothing is sent.
TEST(ClickDispatch, AnInnkeeperOffersTheBindWithoutAPacket) {
    ClickWorld s;
    // The offer is just state: the guid of the innkeeper and a flag. Both are compared at once, so
    // a click that stored only one of them would fail.
    s.w.insert_resource(ui_binder::BinderState{});
    const auto innkeeper = s.place(kNpc, 3.0f, unit({{147, 0x80}}));
    s.press() = unit_pick(innkeeper, kNpc);
    s.right_click();
    EXPECT_TRUE(s.sent().empty());
    EXPECT_EQ(*s.w.res<ui_binder::BinderState>(), (ui_binder::BinderState{kNpc, true}));
}

// The guide a ghost talks to becomes the held one: a known time of the guide held before is dropped
// (its waiting aura cancelled) and the new guide is asked for its time.
TEST(ClickDispatch, AGhostTalkingToASpiritGuideHoldsItAndAsksItsTime) {
    ClickWorld s({{190, 0x10}});
    auto& healer = s.w.init_resource<ui_dialog_verbs::AreaSpiritHealer>();
    healer.guide = 0xF130000000000043ull;
    // A time 20 seconds ahead makes the earlier guide one whose resurrection is known. That is
    // what calls for the CancelAura before the query to the new guide.
    healer.resurrect_at = ui_dialog_verbs::Clock::now() + std::chrono::seconds(20);
    const auto guide = s.place(kNpc, 3.0f, unit({{147, 0x40}}));
    s.press() = unit_pick(guide, kNpc);
    s.right_click();
    EXPECT_EQ(s.sent(), (std::vector<K>{K::CancelAura, K::AreaSpiritHealerQuery}));
    EXPECT_EQ(s.w.res<ui_dialog_verbs::AreaSpiritHealer>()->guide, std::optional(kNpc));
    // The time belonged to the former guide, so it is empty again, and nothing in this world
    // answers the query to fill it.
    EXPECT_FALSE(s.w.res<ui_dialog_verbs::AreaSpiritHealer>()->resurrect_at);
}

TEST(ClickDispatch, TwoRightClicksInAFrameActOnce) {
    ClickWorld s;
    const auto npc = s.place(kNpc, 3.0f, unit({{147, 0x1}}));
    s.press() = unit_pick(npc, kNpc);
    // Both messages are read in the same run, so one greeting is sent and one gesture is queued.
    // The frame after it has no new message, and the system's cursor must already stand behind
    // both clicks.
    s.right_click(2);
    EXPECT_EQ(s.sent(), std::vector<K>{K::GossipHello});
    EXPECT_EQ(s.w.res<ca::gesture::GestureQueue>()->pending.size(), 1u);
    s.frame();
    EXPECT_TRUE(s.sent().empty()) << "no click this frame";
}

// Shows the two halves of a walk: the click starts it and sends nothing, and the arrival performs
// the stored verb. The snapshot says 3 yards while the unit stands at 20, and the loot row even
// shows an able cursor, so its walk follows from the real positions.
TEST(ClickDispatch, OutOfReachApproachesThenActsOnArrival) {
    struct Case {
        const char* name;
        Fields target;
        float yards;
        player::approach::ApproachVerb verb;
        float reach;
        bool unable;  // what the pressed cursor showed
        K on_arrival;
    };
    const std::vector<Case> cases = {
        {"talk", unit({{147, 0x1}}), 20.0f, ApproachVerb::Talk, kTalkReach, true, K::GossipHello},
        // Five yards of melee reach: the walk stops at its square root.
        {"loot", dead_unit({{143, 0x1}, {130, 0}}), 20.0f, ApproachVerb::Loot, 2.236068f, false, K::Loot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Field 130 is 0 for the player here and for the corpse in the loot row, so their sizes
        // add nothing to the melee reach. The expected 2.236068 is the square root of 5.
        ClickWorld s({{130, 0}});
        s.auto_interact();
        const auto npc = s.place(kNpc, c.yards, c.target);
        s.press() = unit_pick(npc, kNpc, c.unable);
        s.right_click();
        EXPECT_TRUE(s.sent().empty());
        EXPECT_EQ(s.walk().state, player::approach::ApproachState::Approaching);
        EXPECT_EQ(s.walk().verb, c.verb);
        EXPECT_FLOAT_EQ(s.walk().reach, c.reach);
        EXPECT_EQ(s.walk().target, kNpc);

        // The walk arrived: the same verb runs once.
        s.w.get_mut<engine::Transform>(s.me)->translation = {0.0f, 0.0f, -(c.yards - 2.0f)};
        auto& walk = *s.w.res_mut<player::approach::Approach>();
        walk.arrival_verb = c.verb;
        walk.arrival_target = kNpc;
        s.run(&act_on_arrival);
        EXPECT_EQ(s.sent(), std::vector<K>{c.on_arrival});
        // The arrival fields are not set again before the second run. It can send nothing only
        // because the first one used them up.
        s.run(&act_on_arrival);
        EXPECT_TRUE(s.sent().empty()) << "an arrival is carried out once";
    }
}

// A walk to a PvP corpse takes its insignia on arrival, with the insignia spell even when the player
// also knows skinning.
TEST(ClickDispatch, AnInsigniaWalkTakesTheInsigniaOnArrival) {
    constexpr uint64_t kCorpse = 0xF101000000000009ull;
    ClickWorld s({{130, 0}});
    s.auto_interact();
    // Both abilities are known, so choosing the wrong one is possible: the walk stores the verb
    // Skin in either case, and the choice between the two spells is made on arrival from the kind
    // of target.
    auto& learned = *s.w.res_mut<ui_action::LearnedAbilities>();
    learned.skinning = kSkinning;
    learned.insignia = kInsignia;
    const auto corpse = s.place(kCorpse, 20.0f, {{2, 0x81}, {35, 0x20}});
    PressPick p;
    p.hovered.corpse = kCorpse;
    p.hovered.corpse_entity = corpse;
    p.hovered.distance = 20.0f;
    p.cursor.unable = true;
    s.press() = p;
    s.right_click();
    EXPECT_TRUE(s.sent().empty());
    EXPECT_EQ(s.walk().verb, ApproachVerb::Skin);
    EXPECT_FLOAT_EQ(s.walk().reach, kInsigniaReach);

    // Puts the player 4 yards from the corpse, which lies at -20, before the arrival is acted on.
    s.w.get_mut<engine::Transform>(s.me)->translation = {0.0f, 0.0f, -16.0f};
    auto& walk = *s.w.res_mut<player::approach::Approach>();
    walk.arrival_verb = ApproachVerb::Skin;
    walk.arrival_target = kCorpse;
    s.run(&act_on_arrival);
    std::vector<std::pair<uint32_t, uint64_t>> casts;
    // Reads spell and target out of each cast. A cast without a target would appear with guid 0
    // and fail the comparison, so the test covers both which spell is cast and at what.
    while (auto c = s.channel.second.try_recv())
        if (const auto* a = c->get<K::CastSpell>()) casts.emplace_back(std::get<0>(*a), std::get<1>(*a).value_or(0));
    EXPECT_EQ(casts, (std::vector<std::pair<uint32_t, uint64_t>>{{kInsignia, kCorpse}}));
}

// Covers what wins when one press names several things. Object and unit are compared by distance,
// with the unit taking a tie, while a corpse in the snapshot comes before the unit.
TEST(ClickDispatch, CorpseBeforeUnitAndUnitBeforeAnEquallyNearObject) {
    ClickWorld s;
    const auto npc = s.place(kNpc, 3.0f, unit({{147, 0x1}}));
    const auto chest = s.place(kChest, 3.0f, object(3));
    constexpr uint64_t kCorpse = 0xF101000000000009ull;
    const auto corpse = s.place(kCorpse, 2.0f, {{2, 0x81}, {36, 0x1}});

    // Both helpers fill in 3 yards, so this snapshot is the tie. Lowering the object to 2 yards
    // below is enough to turn the result.
    PressPick p = unit_pick(npc, kNpc);
    p.object = object_pick(chest, kChest).object;
    s.press() = p;
    s.right_click();
    EXPECT_EQ(s.sent(), std::vector<K>{K::GossipHello}) << "equal distances: the unit";

    s.press().object.distance = 2.0f;
    s.right_click();
    EXPECT_EQ(s.sent(), std::vector<K>{K::GameObjUse}) << "strictly nearer: the object";

    // Starts again from a unit snapshot without an object, so the corpse competes with the unit
    // alone. The latch must then hold the guid of the corpse.
    p = unit_pick(npc, kNpc);
    p.hovered.corpse = kCorpse;
    p.hovered.corpse_entity = corpse;
    s.press() = p;
    s.right_click();
    EXPECT_EQ(s.sent(), std::vector<K>{K::Loot});
    EXPECT_EQ(s.w.res<ui_loot::LootLatch>()->guid, std::optional(kCorpse));
}

// Each right click writes what it saw to the trace file under "use" before acting, and a use
// request its send; nothing reaches a trace filtered to other tags.
TEST(ClickDispatch, RightClicksAreTracedUnderTheUseTag) {
    // The process id keeps test processes that run at the same time from writing to each other's
    // trace file.
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-use-trace-" + std::to_string(::getpid()));
    for (const char* tags : {"use", "move"}) {
        SCOPED_TRACE(tags);
        std::string text;
        {
            // The variables must be set before the reset, so that the trace opened afterwards sees
            // the path and the tags of this round. The scoped object restores them when the block
            // ends.
            engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", tags}});
            quarnel_assets::trace::reset_for_tests();
            ClickWorld s;
            const auto npc = s.place(kNpc, 3.0f, unit({{147, 0x1}}));
            const auto chest = s.place(kChest, 3.0f, object(3));
            constexpr uint64_t kCorpse = 0xF101000000000009ull;
            const auto corpse = s.place(kCorpse, 2.0f, {{2, 0x81}, {36, 0x1}});
            s.press() = unit_pick(npc, kNpc);
            s.right_click();
            s.press() = object_pick(chest, kChest);
            s.right_click();
            s.press() = PressPick{};
            s.press().hovered.corpse = kCorpse;
            s.press().hovered.corpse_entity = corpse;
            s.right_click();
            // The file has to be closed before it is read, or lines still held in a buffer would
            // be missing from the text. It is removed after reading, so the second round does not
            // find the lines of the first.
            quarnel_assets::trace::reset_for_tests();  // closes the file
            std::ifstream f(path);
            text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            std::filesystem::remove(path);
        }
        // Runs once more after the environment is restored, so later tests do not keep the
        // settings of this one.
        quarnel_assets::trace::reset_for_tests();
        const bool on = std::string_view(tags) == "use";
        // The same lines serve both rounds: with the tag "use" every one must be present, with
        // "move" every one must be absent. The third shows that the send of a use request is
        // traced too.
        for (const std::string& line :
             {std::string("right-click unit guid=0xf130000000000042 dead=false lootable=false skinnable=false mounted=false "
                          "leg=service cursor=Speak unable=false"),
              std::string("right-click go guid=Some(\"0xf110000000000077\") type=3 mounted=false cursor=Interact unable=false"),
              std::string("SEND CMSG_GAMEOBJ_USE guid=0xf110000000000077"),
              std::string("right-click corpse guid=0xf101000000000009 bones=false lootable=true insignia=false "
                          "mounted=false cursor=Point unable=false")})
            EXPECT_EQ(text.find(line) != std::string::npos, on) << line << "\n" << text;
    }
}

// Shows what becomes of a use for each mix of type, reach, mount and automatic walking. A chest
// out of reach gives an error or a walk depending on the setting, while the bobber gives the error
// even with the setting on.
TEST(ObjectUse, TypesRangeAndMount) {
    struct Case {
        const char* name;
        Fields mine;
        uint32_t type;
        float yards;
        bool unable;
        bool auto_interact;
        std::vector<K> sent;
        std::vector<std::string> errors;
        std::optional<float> approach_reach;
    };
    const std::vector<Case> cases = {
        {"chest in reach", {}, 3, 3.0f, false, false, {K::GameObjUse}, {}, std::nullopt},
        {"chest out of reach", {}, 3, 20.0f, true, false, {}, {"ERR_USE_TOO_FAR"}, std::nullopt},
        {"chest out of reach walks", {}, 3, 20.0f, true, true, {}, {}, kObjectReach},
        {"chair walks to 2.7", {}, kGoChair, 20.0f, true, true, {}, {}, kChairReach},
        {"a bobber is never walked to", {}, kGoBobber, 120.0f, true, true, {}, {"ERR_USE_TOO_FAR"}, std::nullopt},
        {"mounted, lock-less chest: silent", {{133, 2410}}, 3, 3.0f, false, false, {}, {}, std::nullopt},
        {"meeting stone is the client's", {}, kGoMeetingStone, 3.0f, false, false, {}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickWorld s(c.mine);
        if (c.auto_interact) s.auto_interact();
        const auto chest = s.place(kChest, c.yards, object(c.type));
        s.press() = object_pick(chest, kChest, c.unable);
        s.right_click();
        EXPECT_EQ(s.sent(), c.sent);
        EXPECT_EQ(s.errors(), c.errors);
        // Every row states whether a walk began, so the refusals and the direct uses also prove
        // that the player was not sent walking.
        EXPECT_EQ(s.walk().idle(), !c.approach_reach);
        if (c.approach_reach) {
            EXPECT_FLOAT_EQ(s.walk().reach, *c.approach_reach);
        }
    }
}

TEST(ObjectUse, AMeetingStoneInReachIsJoinedOnTheClient) {
    ClickWorld s;
    const auto stone = s.place(kChest, 3.0f, object(kGoMeetingStone));
    s.press() = object_pick(stone, kChest);
    // Collects the debug lines from here on, so it has to exist before the click whose line is
    // counted below.
    const quarnel_fixtures::DebugLines debug;
    s.right_click();
    // A new cursor reads from the start, so it sees the request that the click wrote. The size is
    // asserted before the first element is read.
    engine::MessageCursor cursor;
    const auto uses = s.w.res_mut<engine::Messages<ui_dialog_verbs::MeetingStoneUse>>()->read(cursor);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0]->stone, kChest);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("right-click meeting stone: 0xf110000000000077"), 1u);
}

// Lock.dbc with a door opened by a key or lock picking and an herb node; LockType.dbc naming them.
// The deep herb lock needs skill 150, above the herb spell's opening value of 100 at skill 0.
constexpr uint32_t kDoorLock = 10, kHerbLock = 11, kDeepHerbLock = 12, kPicking = 1, kHerbalism = 2, kKey = 6000,
                   kHerbSpell = 20, kHerbLine = 182;
// The template entry lies in the bits above the low 24: 0xF110000200000003 >> 24, masked to 24
// bits, is 0x200, the entry under which add_locks stores its template.
constexpr uint64_t kLocked = 0xF110000200000003ull;  // template entry 0x200

// Builds the two lock tables, one template and one herb spell, so that a placed object of entry
// 0x200 runs through the whole lock check. The caller chooses the type and the lock of the
// template; the tables hold all three locks each time.
void add_locks(engine::World& w, uint32_t type, uint32_t lock) {
    quarnel_fixtures::DbcWriter rows(33);
    // A lock row holds parallel columns, one per way to open it: the kind from column 1, what it
    // needs from 9, the skill from 17. The door has two ways, kind 1 with the key 6000 and kind 2
    // with lock picking, in neighbouring columns.
    rows.row(quarnel_fixtures::sparse_row(33, {{0, kDoorLock}, {1, 1u}, {9, kKey}, {17, 1u}, {25, 5u},
                                               {2, 2u}, {10, kPicking}, {18, 1u}, {26, 5u}}));
    rows.row(quarnel_fixtures::sparse_row(33, {{0, kHerbLock}, {1, 2u}, {9, kHerbalism}, {17, 1u}, {25, 5u}}));
    rows.row(quarnel_fixtures::sparse_row(33, {{0, kDeepHerbLock}, {1, 2u}, {9, kHerbalism}, {17, 150u}, {25, 5u}}));
    quarnel_fixtures::DbcWriter types(29);
    types.row(quarnel_fixtures::sparse_row(29, {{0, kPicking}, {1, "Lockpicking"}, {28, "PickLock"}}));
    types.row(quarnel_fixtures::sparse_row(29, {{0, kHerbalism}, {1, "Herbalism"}, {28, "GatherHerbs"}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("Lock.dbc"), rows.bytes()},
                                         {quarnel_fixtures::dbc_path("LockType.dbc"), types.bytes()}});
    w.insert_resource(entities::Locks{*quarnel_formats::lock::load_lock_catalog(chain.chain())});
    w.insert_resource(entities::LockTypes{*quarnel_formats::lock_type::load_lock_type_catalog(chain.chain())});
    go_templates::GameObjectTemplates templates;
    std::array<int32_t, 24> data{};
    // The place of the lock id depends on the type: a door has it in the second value, the chest
    // type used here in the first. In the wrong place the object would read as having no such
    // lock.
    data[type == kGoDoor ? 1 : 0] = int32_t(lock);
    templates.insert(0x200, type, "Locked", data);
    w.insert_resource(std::move(templates));
    quarnel_formats::spells::SpellDisplay herb;
    herb.id = kHerbSpell;
    herb.open_lock = quarnel_formats::spells::OpenLock{0, kHerbalism};
    // The base of 99 and the die of 1 give the opening value of 100 at skill 0. That is enough for
    // the herb lock, which needs 1, but not for the deep one, which needs 150.
    herb.effect_base_points[0] = 99;
    herb.effect_base_dice[0] = 1;
    herb.effect_points_per_level[0] = 5.0f;  // the opening value grows by the skill
    quarnel_formats::spells::Displays displays;
    displays.insert(kHerbSpell, herb);
    w.insert_resource(ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}});
}

// Each row follows one lock to its outcome: an error with its arguments, or a queued opener. The
// successful rows send nothing here, because the cast waits in GoOpenerCasts.
TEST(ObjectUse, LockedObjectsGoThroughTheLockLadder) {
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t lock;
        uint32_t flags;
        bool knows_herbs;
        std::vector<K> sent;
        std::vector<std::string> errors;
        std::vector<std::vector<std::string>> args;
        size_t spell_openers;
        uint32_t state = 1;
        std::optional<uint32_t> shown_state = std::nullopt;  // the state the object's animation shows
    };
    const std::vector<Case> cases = {
        {"locked door without the key", kGoDoor, kDoorLock, 0x2, false, {}, {"ERR_DOOR_LOCKED"}, {{}}, 0},
        {"herbs without the spell", 3, kHerbLock, 0, false, {}, {"ERR_USE_LOCKED_WITH_SPELL_S"}, {{"Herbalism"}}, 0},
        {"herbs with the spell", 3, kHerbLock, 0, true, {}, {}, {}, 1},
        // The herb lock applies in any state but 2; the animation's state is the one that counts.
        {"herbs shown in state 2", 3, kHerbLock, 0, true, {}, {"ERR_USE_LOCKED_WITH_SPELL_S"}, {{"Herbalism"}}, 0, 1, 2u},
        {"herbs replicated in state 2, shown in state 1", 3, kHerbLock, 0, true, {}, {}, {}, 1, 2, 1u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickWorld s;
        add_locks(s.w, c.type, c.lock);
        // The known spell is what separates the opener from the error. Without this resource the
        // same herbs name the missing skill, "Herbalism", from the lock type table.
        if (c.knows_herbs) s.w.insert_resource(ui_action::PlayerActions{{}, {kHerbSpell}, false});
        const auto node = s.place(kLocked, 3.0f, object(c.type, {{9, c.flags}, {14, c.state}, {22, 10}}));
        // The animation is attached only in the rows that need it. The last two rows set the
        // replicated and the shown state against each other both ways, and the result follows the
        // shown one; without an animation the replicated state counts.
        if (c.shown_state) {
            world_touch::GoAnim anim;
            anim.wire_state = c.shown_state;
            s.w.insert(node, anim);
        }
        s.press() = object_pick(node, kLocked);
        s.right_click();
        EXPECT_EQ(s.sent(), c.sent);
        EXPECT_EQ(s.errors(), c.errors);
        // There is one list of arguments per error. The door therefore expects one empty list, and
        // the successful rows expect no list at all.
        EXPECT_EQ(quarnel_app::ui_action::testing::args_of(*s.w.res<quarnel_app::ui_action::UiErrorKeys>()), c.args);
        const auto openers = s.openers<ui_action::SpellAtObject>();
        ASSERT_EQ(openers.size(), c.spell_openers);
        if (!openers.empty()) {
            EXPECT_EQ(openers[0], (ui_action::SpellAtObject{kLocked, kHerbSpell}));
        }
    }
}

TEST(ObjectUse, TheOpeningSkillComesFromThePlayersSkillLine) {
    // Herbalism 150 in skill slot 0 (the line in field 718, the value in the low half of 719).
    ClickWorld s({{718, kHerbLine}, {719, 150u | (300u << 16)}});
    add_locks(s.w, 3, kDeepHerbLock);
    s.w.insert_resource(ui_action::PlayerActions{{}, {kHerbSpell}, false});
    quarnel_fixtures::RecordBuilder abilities(15);  // SkillLineAbility.dbc: the spell belongs to herbalism
    // Ties the herb spell to the herbalism line, which is the line in the player's skill slot 0.
    // Through this link the value 150 reaches the opening value and makes the deep lock possible.
    abilities.row({{0, quarnel_fixtures::RecordBuilder::u(1)}, {1, quarnel_fixtures::RecordBuilder::u(kHerbLine)},
                   {2, quarnel_fixtures::RecordBuilder::u(kHerbSpell)}});
    s.w.insert_resource(ui_spellbook::SkillLines{quarnel_formats::skill_lines::SkillLineCatalog::from_tables(
        quarnel_fixtures::RecordBuilder(22).build(), abilities.build(), nullptr, nullptr, {})});
    const auto node = s.place(kLocked, 3.0f, object(3, {{14, 1}, {22, 10}}));
    s.press() = object_pick(node, kLocked);
    s.right_click();
    EXPECT_TRUE(s.errors().empty());
    EXPECT_EQ(s.openers<ui_action::SpellAtObject>(),
              (std::vector<ui_action::SpellAtObject>{{kLocked, kHerbSpell}}));

    (void)s.w.remove_resource<ui_spellbook::SkillLines>();  // without the catalog the skill is 0
    // Removes the opener of the first click, so that the empty queue at the end speaks of the
    // second click alone.
    s.w.res_mut<ui_action::GoOpenerCasts>()->entries.clear();
    s.right_click();
    // This key differs from the one for an unknown spell: the player knows the spell, but at skill
    // 0 its value of 100 stays below the 150 the lock needs.
    EXPECT_EQ(s.errors(), std::vector<std::string>{"ERR_USE_LOCKED_WITH_SPELL_KNOWN_SI"});
    EXPECT_TRUE(s.w.res<ui_action::GoOpenerCasts>()->entries.empty());
}

// The key needs its item template before it can be used, since the use takes the spell index and
// the quest from it. The first click therefore asks the server for the template, shows no error
// and queues nothing; a second click after the answer queues the key.
TEST(ObjectUse, AKeyIsUsedOnceItsTemplateIsCached) {
    constexpr uint64_t kKeyItem = 0x4000000000000009ull;
    ClickWorld s({{532, uint32_t(kKeyItem)}, {533, uint32_t(kKeyItem >> 32)}});
    add_locks(s.w, kGoDoor, kDoorLock);
    s.w.insert_resource(items::Items{});
    // The backpack fields name a guid, and field 3 of the entity placed under it holds the entry
    // 6000 that the lock asks for.
    s.place(kKeyItem, 0.0f, {{3, kKey}});
    const auto door = s.place(kLocked, 3.0f, object(kGoDoor, {{9, 0x2}, {14, 1}, {22, 10}}));
    s.press() = object_pick(door, kLocked);
    s.right_click();
    EXPECT_EQ(s.sent(), std::vector<K>{K::ItemQuery}) << "the first click only asks for the key";
    EXPECT_TRUE(s.errors().empty());
    EXPECT_TRUE(s.w.res<ui_action::GoOpenerCasts>()->entries.empty());

    items::ItemInfo info;
    info.name = "Door Key";
    // The first number is the index that must come back as use_spell_index. It is 1 and not 0, so
    // a value that was merely left at its default would be noticed.
    info.spells = {{1, 4321, 0}};
    info.start_quest = 7;
    s.w.res_mut<items::Items>()->insert_template(kKey, info);
    s.right_click();
    EXPECT_TRUE(s.sent().empty());
    const auto keys = s.openers<ui_action::KeyUse>();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, kKeyItem);
    EXPECT_EQ(keys[0].entry, kKey);
    EXPECT_EQ(keys[0].use_spell_index, 1u);
    EXPECT_EQ(keys[0].object, kLocked);
    EXPECT_EQ(keys[0].start_quest, 7u);

    // Without the key, an unlocked-flag door names the missing key.
    ClickWorld t;
    add_locks(t.w, kGoDoor, kDoorLock);
    t.w.insert_resource(items::Items{});
    t.w.res_mut<items::Items>()->insert_template(kKey, info);
    // This door leaves field 9 unset, while the doors above carry 0x2. With the template cached
    // and no key in the backpack, the error can name the key instead of saying only that the door
    // is locked.
    const auto shut = t.place(kLocked, 3.0f, object(kGoDoor, {{14, 1}, {22, 10}}));
    t.press() = object_pick(shut, kLocked);
    t.right_click();
    EXPECT_EQ(t.errors(), std::vector<std::string>{"ERR_USE_LOCKED_WITH_ITEM_S"});
    EXPECT_EQ(quarnel_app::ui_action::testing::args_of(*t.w.res<quarnel_app::ui_action::UiErrorKeys>()), (std::vector<std::vector<std::string>>{{"Door Key"}}));
}

// Neither object sends anything for the click itself; each opens a window held in a resource. The
// player is mounted for the mailboxes, which a chest without a lock would not allow.
TEST(ObjectUse, MailboxAndTextObjectsOpenOnTheClient) {
    ClickWorld s({{133, 2410}});
    const auto box = s.place(kChest, 3.0f, object(kGoMailbox));
    constexpr uint64_t kOther = kChest + 1;
    const auto other = s.place(kOther, 3.0f, object(kGoMailbox));
    auto mail = [](uint32_t id) {
        ui_mail::MailListEntry m;
        m.id = id;
        return m;
    };
    // The list is filled while no mailbox has been opened yet, so it stands for mail left from
    // elsewhere. Opening a box with another guid has to drop it, while a second click on the same
    // box has to keep it.
    s.w.res_mut<ui_mail::MailOpen>()->mails = {mail(5), mail(6)};
    s.press() = object_pick(box, kChest);
    s.right_click();
    EXPECT_TRUE(s.sent().empty());
    EXPECT_TRUE(s.w.res<ui_mail::MailOpen>()->shown) << "a mounted player still opens a mailbox";
    EXPECT_TRUE(s.w.res<ui_mail::MailOpen>()->mails.empty()) << "a different mailbox empties the list";
    s.w.res_mut<ui_mail::MailOpen>()->mails = {mail(7)};
    s.right_click();
    EXPECT_EQ(s.w.res<ui_mail::MailOpen>()->mails.size(), 1u) << "the same mailbox keeps it";
    s.press() = object_pick(other, kOther);
    s.right_click();
    EXPECT_EQ(s.w.res<ui_mail::MailOpen>()->npc, std::optional(kOther));

    ClickWorld t;
    const auto sign = t.place(kChest, 3.0f, object(kGoText));
    t.press() = object_pick(sign, kChest);
    t.right_click();
    EXPECT_EQ(t.w.res<ui_item_text::ItemTextOpen>()->mode, ui_item_text::ReaderMode::Pages);
    EXPECT_EQ(t.w.res<ui_item_text::ItemTextOpen>()->source, kChest);
    // The click works as a switch: the same source that is already open is closed, and
    // close_pending marks the close for the interface.
    t.right_click();
    EXPECT_FALSE(t.w.res<ui_item_text::ItemTextOpen>()->is_open()) << "a re-click closes it";
    EXPECT_TRUE(t.w.res<ui_item_text::ItemTextOpen>()->close_pending);
    EXPECT_TRUE(t.sent().empty());
}

// These requests name an entity directly and no press snapshot is set, so the reach has to be
// measured from the positions. That is why the chest at 20 yards fails while the one at 3 works.
TEST(ClickDispatch, InteractRequestsActWithoutSelectingAndMeasureTheirReach) {
    ClickWorld s;
    s.w.add_message<Interact>();
    const auto npc = s.place(kNpc, 3.0f, unit({{147, 0x1}}));
    const auto near_chest = s.place(kChest, 3.0f, object(3));
    const auto far_chest = s.place(kChest + 1, 20.0f, object(3));
    const auto corpse = s.place(0xF101000000000009ull, 2.0f, {{2, 0x81}, {36, 0x1}});
    const auto id = s.w.register_system("act_on_interact", &act_on_interact);
    // All four are written before one run. The results come in the order of the requests, and the
    // refusal of the third does not keep the fourth from looting.
    for (const auto e : {npc, near_chest, far_chest, corpse}) s.w.res_mut<engine::Messages<Interact>>()->write({e});
    ASSERT_TRUE(s.w.run_system(id));
    EXPECT_EQ(s.sent(), (std::vector<K>{K::GossipHello, K::GameObjUse, K::Loot}));
    EXPECT_EQ(s.errors(), std::vector<std::string>{"ERR_USE_TOO_FAR"});
    EXPECT_FALSE(s.w.res<Selection>()->target) << "only an attack selects";
}

// The interaction request is judged by the world cursor's own inputs: a meeting stone the player is
// queued at offers nothing, so the request leaves it alone.
TEST(ClickDispatch, AnInteractRequestSeesWhatTheWorldCursorSees) {
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued at the stone's area" : "not queued");
        ClickWorld s;
        s.w.add_message<Interact>();
        go_templates::GameObjectTemplates stones;
        // The third value, 215, is the area of the stone. The queued round sets the same number as
        // the player's area, and that match is what makes the request do nothing.
        stones.insert(0x200, kGoMeetingStone, "Meeting Stone", std::array<int32_t, 24>{1, 60, 215});
        s.w.insert_resource(std::move(stones));
        s.w.init_resource<ui_dialog_verbs::MeetingStone>();
        if (queued) s.w.res_mut<ui_dialog_verbs::MeetingStone>()->area = 215;
        constexpr uint64_t kStone = 0xF110000200000005ull;  // template entry 0x200
        const auto stone = s.place(kStone, 3.0f, object(kGoMeetingStone));
        s.w.res_mut<engine::Messages<Interact>>()->write({stone});
        s.run(&act_on_interact);
        engine::MessageCursor cursor;
        const auto uses = s.w.res_mut<engine::Messages<ui_dialog_verbs::MeetingStoneUse>>()->read(cursor);
        EXPECT_EQ(uses.size(), queued ? 0u : 1u);
        EXPECT_TRUE(s.sent().empty());
    }
}

TEST(ClickDispatch, PlateClicksSelectAndActOnlyOnThePressedUnit) {
    ClickWorld s;
    s.w.insert_resource(vplates::PlateClicks{});
    const auto npc = s.place(kNpc, 3.0f, unit({{147, 0x1}}));
    const auto other = s.place(kNpc + 1, 3.0f, unit({{147, 0x1}}));
    s.press() = unit_pick(npc, kNpc);
    const auto plates = s.w.register_system("select_on_plate_click", &select_on_plate_click);
    // The press names npc while the right-clicked plate belongs to another unit. The click must be
    // ignored, since acting on it would talk to the unit under the press instead.
    s.w.res_mut<vplates::PlateClicks>()->right = {other};
    ASSERT_TRUE(s.w.run_system(plates));
    s.frame();
    EXPECT_TRUE(s.sent().empty()) << "another unit's plate";
    s.w.res_mut<vplates::PlateClicks>()->left = {other};
    s.w.res_mut<vplates::PlateClicks>()->right = {npc};
    // The plate system runs before the right-click frame. After it the left plate has selected and
    // greeted its unit, and the right plate, now the one under the press, is acted on in the frame
    // that follows.
    ASSERT_TRUE(s.w.run_system(plates));
    EXPECT_EQ(s.w.res<Selection>()->target, std::optional(kNpc + 1)) << "the left-clicked plate selects";
    EXPECT_EQ(s.greeted(), std::vector{other}) << "and asks for the greeting";
    s.frame();
    EXPECT_EQ(s.sent(), std::vector<K>{K::GossipHello});
    // Both lists must be empty in the end; a click left in them would be carried out again by the
    // next run.
    EXPECT_TRUE(s.w.res<vplates::PlateClicks>()->left.empty());
    EXPECT_TRUE(s.w.res<vplates::PlateClicks>()->right.empty());
}

TEST(ClickDispatch, LeftClickSelectsAndGroundDeselects) {
    ClickWorld s;
    const auto npc = s.place(kNpc, 3.0f, unit({}));
    s.press() = unit_pick(npc, kNpc);
    auto click = [&] {
        s.w.res_mut<engine::Messages<WorldClick>>()->write({});
        s.run(&select_on_click);
    };
    click();
    EXPECT_EQ(s.w.res<Selection>()->target, std::optional(kNpc));
    click();
    EXPECT_EQ(s.greeted(), (std::vector{npc, npc})) << "each click on the selected unit asks for a greeting";
    // An empty snapshot stands for a press on the ground. The clear that follows moves the unit
    // into previous, unlike a clear through a DeselectGuid request.
    s.press() = PressPick{};
    click();
    EXPECT_FALSE(s.w.res<Selection>()->target);
    EXPECT_EQ(s.w.res<Selection>()->previous, std::optional(kNpc));
    EXPECT_TRUE(s.greeted().empty()) << "a click on the ground greets nobody";
}

// The greeting is asked for by the left click itself: a unit that refuses the selection (flagged not
// selectable, not created by the player) still answers a click on it or on its plate.
TEST(ClickDispatch, ALeftClickGreetsAUnitThatCannotBeSelected) {
    for (const bool plate : {false, true}) {
        SCOPED_TRACE(plate ? "plate" : "world");
        ClickWorld s;
        s.w.insert_resource(vplates::PlateClicks{});
        // The flag 0x02000000 in field 46 is what refuses the selection. Both ways of clicking are
        // tried because two different systems handle them.
        const auto npc = s.place(kNpc, 3.0f, unit({{46, 0x02000000}}));
        s.press() = unit_pick(npc, kNpc);
        if (plate) {
            s.w.res_mut<vplates::PlateClicks>()->left = {npc};
            s.run(&select_on_plate_click);
        } else {
            s.w.res_mut<engine::Messages<WorldClick>>()->write({});
            s.run(&select_on_click);
        }
        EXPECT_FALSE(s.w.res<Selection>()->target) << "the unit is not selected";
        EXPECT_EQ(s.greeted(), std::vector{npc}) << "but greets";
    }
}

// With deselect-on-click on, a left click off every unit keeps the selection only when the cursor
// carries something and the press ray met no world geometry (open sky).
TEST(ClickDispatch, ALeftClickIntoOpenSkyWhileCarryingKeepsTheSelection) {
    struct Case {
        const char* name;
        std::optional<bool> held;  // none: no payload resource
        float occluder;
        bool deselected;
    };
    // Infinity marks a ray that met nothing, and 12 yards stands for ground ahead. Of the five
    // rows just one keeps the selection: carrying something and sky together.
    constexpr float kSky = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"open sky, empty cursor", false, kSky, true},
        {"open sky, carrying", true, kSky, false},
        {"ground, carrying", true, 12.0f, true},
        {"ground, empty cursor", false, 12.0f, true},
        {"no payload resource", std::nullopt, kSky, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickWorld s;
        // Leaving the resource out is a case of its own: the click must then behave as with an
        // empty cursor and clear the selection.
        if (c.held) s.w.insert_resource(ui_script::CursorPayloadHeld{*c.held});
        const auto npc = s.place(kNpc, 3.0f, unit({}));
        // The selection is set directly, with its target and entity, so the test does not depend
        // on a first click working.
        s.w.res_mut<Selection>()->target = kNpc;
        s.w.res_mut<Selection>()->entity = npc;
        s.press().occlusion.distance = c.occluder;
        s.w.res_mut<engine::Messages<WorldClick>>()->write({});
        s.run(&select_on_click);
        EXPECT_EQ(!s.w.res<Selection>()->target, c.deselected);
    }
}

// A heal waiting for its target takes the click as its pick: neither a unit, its plate nor open
// ground changes the selection, and the held-back click does not act later either. Inspect mode
// holds back the world click only; a plate still selects.
TEST(ClickDispatch, ClicksLeaveTheSelectionAloneWhileInspectingOrWhileASpellWaits) {
    enum class Click { Unit, Ground, Plate };
    struct Case {
        const char* name;
        bool inspect;
        bool waiting;
        Click click;
        bool held_back;
    };
    const Case cases[] = {
        {"unit", false, false, Click::Unit, false},
        {"ground", false, false, Click::Ground, false},
        {"plate", false, false, Click::Plate, false},
        {"inspect mode, unit", true, false, Click::Unit, true},
        {"inspect mode, ground", true, false, Click::Ground, true},
        {"inspect mode, plate", true, false, Click::Plate, false},
        {"a spell waits, unit", false, true, Click::Unit, true},
        {"a spell waits, ground", false, true, Click::Ground, true},
        {"a spell waits, plate", false, true, Click::Plate, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickWorld s;
        s.w.insert_resource(vplates::PlateClicks{});
        s.w.insert_resource(ui_script::InspectMode{c.inspect});
        s.w.init_resource<spell::targeting::SpellTargeting>();
        if (c.waiting) s.w.res_mut<spell::targeting::SpellTargeting>()->arm(std::nullopt, 2050, 0x0002);
        const auto selected = s.place(kNpc, 3.0f, unit({}));
        // The clicked unit differs from the selected one, so a click that gets through is visible
        // in the selection. Its gossip bit lets the right click on the plate send something too.
        const auto member = s.place(kNpc + 1, 3.0f, unit({{147, 0x1}}));
        s.w.res_mut<Selection>()->target = kNpc;
        s.w.res_mut<Selection>()->entity = selected;
        s.press() = c.click == Click::Ground ? PressPick{} : unit_pick(member, kNpc + 1);
        // A finite distance makes the press meet the ground, so the rule that keeps a selection
        // for open sky plays no part in the ground rows.
        s.press().occlusion.distance = 12.0f;
        // Both systems are registered once and run twice, so their message cursors carry over.
        // With newly registered ones the second pass could not show whether a held-back click had
        // been used up.
        const auto left = s.w.register_system("select_on_click", &select_on_click);
        const auto plates = s.w.register_system("select_on_plate_click", &select_on_plate_click);
        if (c.click == Click::Plate) {
            s.w.res_mut<vplates::PlateClicks>()->left = {member};
            s.w.res_mut<vplates::PlateClicks>()->right = {member};
        } else {
            s.w.res_mut<engine::Messages<WorldClick>>()->write({});
        }
        ASSERT_TRUE(s.w.run_system(plates));
        ASSERT_TRUE(s.w.run_system(left));
        s.frame();
        // The wait ends; a click held back must not be taken up on the next frame.
        s.w.res_mut<ui_script::InspectMode>()->on = false;
        // Lifting both conditions and running everything again, without new clicks, is the real
        // check: a click that had only been delayed would change the selection or send something
        // now.
        s.w.res_mut<spell::targeting::SpellTargeting>()->clear();
        ASSERT_TRUE(s.w.run_system(plates));
        ASSERT_TRUE(s.w.run_system(left));
        s.frame();
        // A held-back click leaves the old selection, a click on the ground clears it, and any
        // other selects the second unit.
        const std::optional<uint64_t> expected =
            c.held_back ? std::optional(kNpc) : c.click == Click::Ground ? std::nullopt : std::optional(kNpc + 1);
        EXPECT_EQ(s.w.res<Selection>()->target, expected);
        EXPECT_EQ(s.greeted().empty(), c.held_back || c.click == Click::Ground);
        EXPECT_EQ(s.sent().empty(), c.held_back || c.click != Click::Plate) << "the plate's right click talks";
        EXPECT_TRUE(s.w.res<vplates::PlateClicks>()->left.empty());
        EXPECT_TRUE(s.w.res<vplates::PlateClicks>()->right.empty());
    }
}

// The request names a guid, so one for 0x99 must not touch the selection of another unit. The
// matching one clears the selection and leaves previous empty, which is how it differs from a
// click on the ground.
TEST(ClickDispatch, DeselectRequestsClearOnlyTheirTarget) {
    ClickWorld s;
    const auto npc = s.place(kNpc, 3.0f, unit({}));
    auto& sel = *s.w.res_mut<Selection>();
    sel.target = kNpc;
    sel.entity = npc;
    auto& requests = *s.w.res_mut<engine::Messages<DeselectGuid>>();
    requests.write({0x99});
    s.run(&clear_target_requests);
    EXPECT_EQ(s.w.res<Selection>()->target, std::optional(kNpc));
    s.w.res_mut<engine::Messages<DeselectGuid>>()->write({kNpc});
    s.run(&clear_target_requests);
    EXPECT_FALSE(s.w.res<Selection>()->target);
    EXPECT_FALSE(s.w.res<Selection>()->previous) << "clear does not remember the target";
}

// Deselecting twice must not lose the remembered target: with nothing selected, previous keeps its
// 0x5. Once a target is set, its guid replaces the 0x5 even though no entity belongs to it.
TEST(ClickDispatch, DeselectKeepsPreviousOnAnEmptySelection) {
    ClickWorld s;
    s.w.res_mut<Selection>()->previous = 0x5;
    s.run([](engine::ResMut<Selection> sel, ca::AttackSeam seam) { deselect(sel.edit(), seam, true); });
    EXPECT_EQ(s.w.res<Selection>()->previous, std::optional<uint64_t>(0x5));
    EXPECT_TRUE(s.sent().empty());
    s.w.res_mut<Selection>()->target = kNpc;
    s.run([](engine::ResMut<Selection> sel, ca::AttackSeam seam) { deselect(sel.edit(), seam, true); });
    EXPECT_EQ(s.w.res<Selection>()->previous, std::optional(kNpc)) << "a target without an entity is remembered";
    EXPECT_TRUE(s.sent().empty());
}

}  // namespace
}  // namespace quarnel_app::target::click
