// The spell waiting for its target: the hover filter of its mask, the right press that ends the wait,
// the click commits (once per frame, ground binds in served coordinates), the range refusal that keeps
// the cursor up and the spell cursor over what is hovered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_protocol/messages/item_requests.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_formats/lock.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace interface_spell_targeting_test_file {

namespace {

namespace qnet = quarnel_app::net;
namespace tg = quarnel_app::spell::targeting;
namespace target = quarnel_app::target;
namespace pick = quarnel_world::wmo_portal::pick;
using CK = qnet::ClientCommandKind;

// The fixture holds no spell catalog, so this id has a range, a lock or attributes only in the
// tests that insert a Spells resource for it.
constexpr uint32_t kSpell = 2050;
constexpr uint64_t kUnitGuid = 0xF130000000000042ull;

// An empty payload means that the cursor holds nothing, which is what lets a right press end the
// wait.
struct HeldHost final : quarnel_app_test::QuietScriptHost {
    std::optional<quarnel_app::UiCursorPayload> cursor_payload() const override { return payload; }
    std::optional<quarnel_app::UiCursorPayload> payload;
};

// The filter is put together from bits: every unit pick has 0x18, then 0x100000 for living or
// 0x200000 for dead, then the side: 0x10000 party, 0x20000 friendly, 0x40000 hostile. The mask
// 0x0100 thus gives 0x120018, and 0x0400, dead of any side, gives 0x270018. A filter of 0 means
// that no unit can be picked.
TEST(SpellTargeting, UnitPickFilterAndPickKinds) {
    struct Case {
        uint16_t mask;
        uint32_t filter;
    };
    const Case cases[] = {
        {0x0060, 0},                                   // ground only: no unit pick
        {0x0002, 0x18 | 0x100000},                     // any living unit
        {0x0100, 0x18 | 0x100000 | 0x20000},           // friendly
        {0x0080, 0x18 | 0x100000 | 0x40000},           // hostile
        {0x0008, 0x18 | 0x100000 | 0x10000},           // party member
        {0x8000, 0x18 | 0x200000 | 0x20000},           // friendly corpse: dead, friendly
        {0x0200, 0x18 | 0x200000 | 0x40000},           // other's corpse: dead, hostile
        {0x0400, 0x18 | 0x200000 | 0x10000 | 0x20000 | 0x40000},  // dead: any side
    };
    for (const Case& c : cases) EXPECT_EQ(tg::unit_pick_filter(c.mask), c.filter) << std::hex << c.mask;

    tg::SpellTargeting waiting;
    EXPECT_EQ(waiting.spell_for(tg::PickKind::Unit), std::nullopt) << "nothing waits by default";
    waiting.spell_id = kSpell;
    // The ground bit alone: spell_for names the spell only for a kind of pick that the mask
    // accepts, so the other kinds get nothing although a spell is waiting.
    waiting.mask = 0x0040;
    EXPECT_EQ(waiting.spell_for(tg::PickKind::Ground), kSpell);
    EXPECT_EQ(waiting.spell_for(tg::PickKind::Unit), std::nullopt);
    EXPECT_EQ(waiting.spell_for(tg::PickKind::Item), std::nullopt);
}

// A world with the resources that the click, cursor and publish steps use. It has no
// SpellTargeting until wait_for() inserts one, and no spells until a test adds them. The player
// stands at the origin and the unit at 50 yards, beyond the range that with_range() sets up.
struct Waiting : ::testing::Test {
    engine::World w;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player, unit;

    Waiting() {
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(quarnel_app::ui_action::CastErrors{});
        w.insert_resource(target::PressPick{});
        w.insert_resource(target::Hovered{});
        w.insert_resource(target::HoveredObject{});
        w.insert_resource(target::PickOcclusion{});
        w.insert_resource(target::WorldCursor{});
        w.insert_resource(qnet::SelfGuid{7});
        // The message queues must exist before message() writes to them.
        w.add_message<pick::WorldClick>();
        w.add_message<pick::WorldRightPress>();
        player = w.spawn(qnet::SelfPlayer{}, qnet::Guid{7}, engine::Transform{},
                         qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {22, 100}, {28, 100}})});
        unit = w.spawn(qnet::Guid{kUnitGuid}, engine::Transform::from_translation({50, 0, 0}),
                       qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x9}, {22, 50}, {28, 100}})});
    }
    // Replaces the whole resource, so nothing of an earlier wait is left when a test loops over
    // its cases.
    void wait_for(uint16_t mask) { w.insert_resource(tg::SpellTargeting{std::nullopt, kSpell, mask}); }
    // Returns the resource itself, hence waiting().waiting() in the tests. The resource must have
    // been inserted before.
    const tg::SpellTargeting& waiting() { return *w.res<tg::SpellTargeting>(); }
    // A spell with a 0 to 30 yard range.
    void with_range() {
        quarnel_formats::spells::Displays d;
        quarnel_formats::spells::SpellDisplay s;
        s.id = kSpell;
        // Leads to entry 4 of the range catalog below. Without an entry under that id the spell
        // would have no limits to check.
        s.range_id = 4;
        d.insert(kSpell, s);
        quarnel_formats::spells::ranges::SpellRangeCatalog ranges;
        ranges.insert(4, {0.0f, 30.0f, 0});
        w.insert_resource(quarnel_app::ui_action::Spells{
            .catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), .ranges = std::move(ranges)});
    }
    // Sets what lay under the cursor when the button went down. The click steps commit at this
    // pick, while the cursor step goes by Hovered, so a test that needs both sets both.
    void press_on_unit() {
        w.res_mut<target::PressPick>()->hovered = target::Hovered{kUnitGuid, std::nullopt, unit, std::nullopt, 5.0f, false};
    }
    template <class M>
    void message(int times = 1) {
        // Each message stands for one press or click, so a count of 2 plays two clicks within one
        // frame.
        for (int i = 0; i < times; ++i) w.res_mut<engine::Messages<M>>()->write({});
    }
    // Returns the debug text of each waiting command and empties the channel. Call it once per
    // step and keep the result, as the loops below do.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
};

// A right press has two uses, and the held item comes first. Either way the press is consumed, so
// one press can never both drop the item and cancel the spell.
TEST_F(Waiting, RightPressCancelsOnlyWithAnEmptyCursor) {
    auto host = std::make_shared<HeldHost>();
    host->payload = quarnel_app::UiCursorPayload{std::nullopt, "Interface\\Icons\\Sword"};
    // The world shares this host with the test, so resetting the payload later is seen without
    // installing it again.
    w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
    wait_for(0x0002);
    message<pick::WorldRightPress>();
    tg::cancel_targeting_on_right_press(w);
    EXPECT_TRUE(waiting().waiting()) << "the press drops the held item; the spell keeps waiting";

    host->payload.reset();
    // No new press was written since the last call. If the first call had left its press unread,
    // this one would find the cursor empty and cancel the spell.
    tg::cancel_targeting_on_right_press(w);
    EXPECT_TRUE(waiting().waiting()) << "the press was already consumed";
    message<pick::WorldRightPress>();
    tg::cancel_targeting_on_right_press(w);
    EXPECT_FALSE(waiting().waiting());
    EXPECT_TRUE(sent().empty()) << "cancelling sends nothing";
}

// A mask with both ground bits, 0x0060, is bound as a source, as 0x0020 alone is; only 0x0040
// alone gives a destination.
TEST_F(Waiting, GroundClicksCommitOncePerFrameInServedCoordinates) {
    struct Case {
        uint16_t mask;
        const char* kind;
    };
    for (const Case c : {Case{0x0060, "CastSpellAtSource"}, Case{0x0020, "CastSpellAtSource"}, Case{0x0040, "CastSpellAtDest"}}) {
        // Needed in each pass, because the cast of the pass before ended the wait.
        wait_for(c.mask);
        // The point where the press met the ground, in engine coordinates. It stays set after the
        // cast, which is why the last part has to reset it.
        w.res_mut<target::PressPick>()->occlusion.blocked = glm::vec3(1.0f, 2.0f, 3.0f);
        message<pick::WorldClick>(2);
        tg::commit_ground_cast_on_click(w);
        // Runs right after the ground step in the same frame. The wait is already over by then, so
        // the same clicks must not cast a second time.
        tg::commit_object_cast_on_click(w);
        // Kept in a variable, since reading the channel empties it; the ASSERT then stops the test
        // before out[0] is read from an empty list.
        const auto out = sent();
        ASSERT_EQ(out.size(), 1u) << c.mask << ": two clicks and two commit steps, one cast";
        EXPECT_TRUE(out[0].starts_with(c.kind)) << out[0];
        // Engine (1, 2, 3) is served (-3, -1, 2).
        EXPECT_NE(out[0].find("-3"), std::string::npos) << out[0];
        // The exact mapping is checked here: served x is minus engine z, served y is minus engine
        // x, and served z is engine y. The text search above only shows that the command went out
        // with converted values.
        EXPECT_EQ(tg::served_point({1, 2, 3}), glm::vec3(-3, -1, 2));
        EXPECT_FALSE(waiting().waiting());
    }
    // Without a ground point the click does nothing and the spell waits on.
    wait_for(0x0040);
    // Clears the point left by the loop. A click at the sky, for example, has no ground to bind.
    w.res_mut<target::PressPick>()->occlusion.blocked.reset();
    message<pick::WorldClick>();
    tg::commit_ground_cast_on_click(w);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(waiting().waiting());
}

// The debug form of a bind names its point in the shortest digits, a whole number keeping its ".0",
// and its GUID in lowercase hexadecimal without a prefix.
TEST(SpellTargeting, BindDebugFormsNameTheirTarget) {
    namespace cs = quarnel_app::spell::cast_send;
    // The points are floats, and -8949.95 is held as about -8949.9502; the shortest digits that
    // name the same float give the text back as written. A corpse also names its side, since the
    // same GUID can be bound as either.
    const std::pair<tg::TargetedBind, std::string> cases[] = {
        {cs::BindDest{{-8949.95f, 432.1f, 91.2f}}, "Dest(-8949.95, 432.1, 91.2)"},
        {cs::BindSource{{1234.5f, -0.25f, 7.0f}}, "Source(1234.5, -0.25, 7.0)"},
        {cs::BindUnit{kUnitGuid}, "Unit(f130000000000042)"},
        {cs::BindObject{0xF110000000000077ull}, "Object(f110000000000077)"},
        {cs::BindCorpse{cs::CorpseTarget::Enemy, 0xF1000000000001F4ull}, "Corpse(Enemy, f1000000000001f4)"},
    };
    for (const auto& [bind, text] : cases) EXPECT_EQ(tg::bind_debug(bind), text);
}

// Range is checked at the click as well as for the cursor. A refusal records an error but leaves
// the wait alone, so the player can walk closer and click again without starting the spell anew.
TEST_F(Waiting, OutOfRangeUnitKeepsTheCursorUpAndShowsItUnable) {
    with_range();
    wait_for(0x0002);
    press_on_unit();
    *w.res_mut<target::Hovered>() = w.res<target::PressPick>()->hovered;

    tg::drive_targeting_cursor(w);
    // The first member is the unable flag: true at 50 yards with a range of 30.
    EXPECT_EQ(*w.res<target::WorldCursor>(), (target::WorldCursor{true, target::CursorKind::Cast}));

    // Two clicks in one frame, both out of range. Handling each of them would record the same
    // failure twice.
    message<pick::WorldClick>(2);
    tg::commit_object_cast_on_click(w);
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(w.res<quarnel_app::ui_action::CastErrors>()->failures.size(), 1u) << "one attempt per frame";
    EXPECT_EQ(w.res<quarnel_app::ui_action::CastErrors>()->failures[0].reason, 0x59);
    // Only a cast that was sent ends the wait.
    EXPECT_TRUE(waiting().waiting());

    // Walked into range: the cursor turns able and the next click casts at the unit.
    w.get_mut<engine::Transform>(unit)->translation = {10, 0, 0};
    tg::drive_targeting_cursor(w);
    EXPECT_EQ(*w.res<target::WorldCursor>(), (target::WorldCursor{false, target::CursorKind::Cast}));
    // A new click is needed, since the refused ones were consumed along with their attempt.
    message<pick::WorldClick>();
    tg::commit_object_cast_on_click(w);
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].starts_with("CastSpell {")) << out[0];
    EXPECT_FALSE(waiting().waiting());
}

// Over a game object the spell cursor is able only when the waiting spell opens the object's lock
// as the object stands now (the state its animation shows first) and the object is within range.
TEST_F(Waiting, AnObjectTakesTheCastOnlyWhenTheSpellOpensItsLock) {
    struct Case {
        const char* name;
        uint32_t opens;  // the lock type the spell opens; 0: none
        bool template_known;
        uint32_t state;
        // What the object's animation shows; empty when the object has no animation component, and
        // then the state field decides.
        std::optional<uint32_t> shown_state;
        float yards;
        bool able;
    };
    const Case cases[] = {
        {"the spell opens the herb lock", 2, true, 1, std::nullopt, 10.0f, true},
        {"the spell opens another lock type", 1, true, 1, std::nullopt, 10.0f, false},
        {"a spell that opens nothing", 0, true, 1, std::nullopt, 10.0f, false},
        {"no template yet", 2, false, 1, std::nullopt, 10.0f, false},
        {"the lock does not apply in this state", 2, true, 2, std::nullopt, 10.0f, false},
        {"the animation shows a state the lock does not apply in", 2, true, 1, 2u, 10.0f, false},
        {"out of range", 2, true, 1, std::nullopt, 40.0f, false},
    };
    constexpr uint32_t kHerbLock = 30;
    constexpr uint64_t kHerb = 0xF110000200000005ull;  // template entry 0x200
    quarnel_fixtures::DbcWriter lock(33);
    // After the id, the 33 columns form four groups of eight (1 + 4 * 8), starting at 1, 9, 17 and
    // 25. Only the first column of each group is set, so the lock has a single way to be opened,
    // and it needs a spell that opens lock type 2.
    lock.row(quarnel_fixtures::sparse_row(33, {{0, kHerbLock}, {1, 2u}, {9, 2u}, {17, 1u}, {25, 5u}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("Lock.dbc"), lock.bytes()}});
    const auto locks = *quarnel_formats::lock::load_lock_catalog(chain.chain());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quarnel_formats::spells::Displays d;
        quarnel_formats::spells::SpellDisplay s;
        s.id = kSpell;
        s.range_id = 4;
        // Left empty for 0, so that case has a spell with no lock opening at all, not one that
        // opens a lock type 0.
        if (c.opens) s.open_lock = quarnel_formats::spells::OpenLock{0, c.opens};
        d.insert(kSpell, s);
        quarnel_formats::spells::ranges::SpellRangeCatalog ranges;
        ranges.insert(4, {0.0f, 30.0f, 0});
        w.insert_resource(quarnel_app::ui_action::Spells{
            .catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), .ranges = std::move(ranges)});
        w.insert_resource(quarnel_app::entities::Locks{locks});
        quarnel_app::go_templates::GameObjectTemplates templates;
        std::array<int32_t, 24> data{};
        // The first data value of the template names the lock. The chain runs from the object's
        // GUID to template 0x200, from there to lock 30, and from there to the lock type that the
        // spell must open.
        data[0] = int32_t(kHerbLock);
        // Without the template the lock cannot be found, and the cursor shows unable until it is
        // known.
        if (c.template_known) templates.insert(0x200, 3, "Peacebloom", data);
        w.insert_resource(std::move(templates));
        const auto herb = w.spawn(qnet::Guid{kHerb}, engine::Transform::from_translation({c.yards, 0, 0}),
                                  qnet::ObjectStore{qnet::ObjectFields::from_pairs({{14, c.state}, {21, 3}})});
        // The shown state goes before the field: with 1 in field 14 and 2 shown, the lock does not
        // apply and the cursor is unable.
        if (c.shown_state) {
            quarnel_app::world_touch::GoAnim anim;
            anim.wire_state = c.shown_state;
            w.insert(herb, anim);
        }
        *w.res_mut<target::HoveredObject>() = target::HoveredObject{kHerb, herb, 4.0f};
        // The mask bit for a game object.
        wait_for(0x0800);
        tg::drive_targeting_cursor(w);
        // The case says able while the cursor stores unable, hence the negation. The kind stays
        // Cast in both, so the cursor still tells that a spell is waiting.
        EXPECT_EQ(*w.res<target::WorldCursor>(), (target::WorldCursor{!c.able, target::CursorKind::Cast}));
        // Every case spawns its object under the same GUID, so the old one has to go first.
        w.despawn(herb);
    }
}

// The publish steps copy the wait into small resources that say what may be picked. They run here
// first without any SpellTargeting and must create their resources as inactive, since the fixture
// does not insert them.
TEST_F(Waiting, PublishedPicksFollowTheWaitAndChangeOnlyOnADifference) {
    tg::publish_picks_self(w);
    tg::publish_unit_pick(w);
    tg::publish_corpse_pick(w);
    EXPECT_FALSE(w.res<tg::PicksSelf>()->value);
    EXPECT_FALSE(w.res<tg::UnitPick>()->active);
    EXPECT_FALSE(w.res<tg::CorpsePick>()->active);

    wait_for(0x0100);
    tg::publish_picks_self(w);
    tg::publish_unit_pick(w);
    tg::publish_corpse_pick(w);
    EXPECT_TRUE(w.res<tg::PicksSelf>()->value);
    EXPECT_EQ(*w.res<tg::UnitPick>(), (tg::UnitPick{true, 0x18 | 0x100000 | 0x20000}));
    // The corpse pick carries the mask unchanged and is active although 0x0100 has no corpse bit.
    // Whether a given corpse is offered is left to corpse_pick_admits, tested below.
    EXPECT_EQ(*w.res<tg::CorpsePick>(), (tg::CorpsePick{true, 0x0100}));
    const auto stamp = w.res_changed_tick<tg::UnitPick>();
    // Moves the world's clock on, so that a write by the next call would get a later tick than the
    // stamp. Without this step the comparison would pass even if the resource were written again
    // with the same value.
    w.increment_change_tick();
    tg::publish_unit_pick(w);
    EXPECT_EQ(w.res_changed_tick<tg::UnitPick>(), stamp);

    // A spell that cannot target its caster.
    quarnel_formats::spells::Displays d;
    quarnel_formats::spells::SpellDisplay s;
    s.id = kSpell;
    s.attributes_ex = 0x00080000;
    d.insert(kSpell, s);
    // Only the catalog changes; the wait with its mask 0x0100 is the same. The player stops being
    // a valid pick because of the spell's attribute alone.
    w.insert_resource(quarnel_app::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}});
    tg::publish_picks_self(w);
    EXPECT_FALSE(w.res<tg::PicksSelf>()->value);
}

// Hover and click judge a corpse by separate rules, so each case states both answers. They differ
// for two masks: 0x8200, friendly or enemy, binds a race 2 corpse at the click though the hover
// does not offer it, and 0x8002 is offered on hover but binds nothing, because that spell wants a
// unit too. Bones are refused at both.
TEST_F(Waiting, CorpseSidesAtTheHoverAndAtTheClick) {
    // The player's template 1 likes race 1's template and hates race 2's.
    namespace fx = quarnel_formats::factions;
    fx::FactionTemplate own{.faction_group = 1, .friend_group = 1, .enemy_group = 2};
    fx::FactionTemplate other{.faction_group = 2};
    // The second list maps a race to its faction template, here race 1 to template 1 and race 2 to
    // template 2. A corpse carries only its race, so its side is found through this map.
    w.insert_resource(target::relations::Factions{fx::FactionCatalog::from_rows({{1, own}, {2, other}}, {{1, 1}, {2, 2}})});
    *w.get_mut<qnet::ObjectStore>(player) = qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {22, 100}, {28, 100}, {35, 1}})};
    constexpr uint64_t kCorpse = 0xF101000000000099ull;
    // The race sits in the second byte of field 32, so race 2 is stored as 0x200. Bit 0x1 of field
    // 35 marks bones.
    const auto corpse_of = [](uint8_t race, bool bones) {
        return qnet::ObjectFields::from_pairs({{2, 0x81}, {32, uint32_t(race) << 8}, {35, bones ? 1u : 0u}});
    };
    using quarnel_protocol::messages::spells::CorpseTarget;
    enum class Bound { None, Ally, Enemy };
    struct Case {
        uint16_t mask;
        uint8_t race;
        bool bones;
        bool offered;  // by the hover code
        Bound bound;   // at the click
    };
    const Case cases[] = {
        {0x8000, 1, false, true, Bound::Ally},   {0x8000, 2, false, false, Bound::None},
        {0x0200, 1, false, false, Bound::None},  {0x0200, 2, false, true, Bound::Enemy},
        {0x8200, 2, false, false, Bound::Enemy},  // accepted at the click, not offered on hover
        {0x8200, 1, false, true, Bound::Ally},   {0x8000, 1, true, false, Bound::None},
        {0x8002, 1, false, true, Bound::None},    // wants a unit as well
    };
    const qnet::ObjectFields* me = &w.get<qnet::ObjectStore>(player)->fields;
    for (const Case& c : cases) {
        const qnet::ObjectFields fields = corpse_of(c.race, c.bones);
        // The hover rule is a plain function of the mask, the corpse's fields and the player's
        // fields, so it is asked directly, before any corpse is spawned.
        EXPECT_EQ(tg::corpse::corpse_pick_admits(c.mask, fields, w.res<target::relations::Factions>(), me), c.offered)
            << std::hex << c.mask << " race " << int(c.race);
        const engine::Entity corpse = w.spawn(qnet::Guid{kCorpse}, engine::Transform::from_translation({3, 0, 0}),
                                              qnet::NetEntity{.kind = qnet::EntityKind::Corpse, .display = std::nullopt}, qnet::ObjectStore{fields});
        wait_for(c.mask);
        // The unit members stay empty and the corpse is named by GUID and entity, so the click can
        // bind nothing but a corpse.
        w.res_mut<target::PressPick>()->hovered = target::Hovered{std::nullopt, kCorpse, std::nullopt, corpse, 5.0f, false};
        message<pick::WorldClick>();
        tg::commit_object_cast_on_click(w);
        // Stays empty when nothing should be bound, so a cast sent by mistake fails the
        // comparison. Otherwise the expected command is built and printed by the same code as the
        // sent one, which compares spell, side and GUID in one step.
        std::vector<std::string> want;
        if (c.bound != Bound::None)
            want.push_back(qnet::ClientCommand::make<CK::CastSpellCorpse>(
                               kSpell, c.bound == Bound::Ally ? CorpseTarget::Ally : CorpseTarget::Enemy, kCorpse)
                               .debug());
        EXPECT_EQ(sent(), want) << std::hex << c.mask << " race " << int(c.race);
        // The wait ends exactly when a cast went out; a refused corpse leaves the spell waiting.
        EXPECT_EQ(waiting().waiting(), c.bound == Bound::None);
        // The next case reuses the GUID, and the corpse of this one must not be found in its
        // place.
        w.despawn(corpse);
    }
}

}  // namespace
}  // namespace interface_spell_targeting_test_file
