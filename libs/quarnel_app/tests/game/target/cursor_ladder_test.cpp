/*
 * Checks which cursor the pointer shows over units, corpses and game objects, at two levels. The
 * Scene tests fill a CursorInputs with stub callbacks and call classify directly, so each rung of
 * the choice can be set up by hand. The later tests spawn components and insert resources in an
 * engine World, run classify_cursor once per hover and read the WorldCursor resource back. Between
 * the two, one test covers stem and publish, which turn a classified result into a cursor name and
 * into changed resources. Both levels build their targets from the same unit and object helpers,
 * and state set on a Scene or a World carries over to the next check in that test.
 */
#include "quarnel_app/game/target/cursor_ladder.hpp"
#include "quarnel_app/game/target/cursor_sources.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <memory>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/ui_action/learned_abilities.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_formats/lock_type.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::target::cursor_mode {
namespace {

using K = CursorKind;
using lock::ObjectFields;
// The number gets its meaning from Scene's can_attack stub, which compares a unit's faction with
// it. Any value other than the default faction 1 would serve.
constexpr uint32_t kHostile = 99;
// The digits 000200 inside kObjectGuid are the object's entry, and the World tests insert their
// templates under 0x200 to match. Change one and the other has to follow, or the object no longer
// finds its template.
constexpr uint64_t kUnitGuid = 0xF130000000100001ull, kCorpseGuid = 0xF101000000000002ull,
                   kObjectGuid = 0xF110000200000003ull;
// Row ids for the lock table that Locks writes. The two herb locks differ in the skill they ask
// for: 1 for kHerbLock, 50 for kSkilledHerbLock.
constexpr uint32_t kHerbLock = 10, kChestLock = 11, kPickLock = 12, kSkilledHerbLock = 13;

// Fields are set by raw index: 22 is health, 28 maximum health, 35 the faction, 46 the unit flags,
// 143 the dynamic flags and 147 the NPC roles. A dead unit is 0 health out of 100. With the
// defaults the result is a living bystander with no role.
ObjectFields unit(uint32_t npc, uint32_t faction = 1, bool dead = false, uint32_t flags = 0, uint32_t dynamic = 0) {
    return ObjectFields::from_pairs(
        {{22, dead ? 0u : 100u}, {28, 100}, {35, faction}, {46, flags}, {143, dynamic}, {147, npc}});
}
// Index 35 holds flags here, while in a unit it is the faction: an index means something only
// together with the kind of thing it belongs to. Bit 0x20 marks the insignia and bit 1 of field 36
// marks loot.
ObjectFields corpse(bool lootable, bool insignia) {
    return ObjectFields::from_pairs({{35, insignia ? 0x20u : 0u}, {36, lootable ? 1u : 0u}});
}
// Field 9 holds the flags the cases below use: 0x1 in use, 0x2 locked, 0x4 conditional. Field 14
// is the state and 21 the object type. State 1 is the default because a key slot applies in it,
// which the chest tests rely on.
ObjectFields object(uint32_t type, uint32_t flags = 0, uint32_t state = 1) {
    return ObjectFields::from_pairs({{9, flags}, {14, state}, {21, type}, {22, 10}});
}

// Lock.dbc with an herb node, a chest opened only by a key and a lock-picking lock; LockType.dbc
// naming their cursors.
struct Locks {
    quarnel_formats::lock::LockCatalog locks;
    quarnel_formats::lock_type::LockTypeCatalog types;
    // The rows are written as table bytes and read back through the real loaders, so the tests
    // also depend on the column positions those loaders expect.
    Locks() {
        quarnel_fixtures::DbcWriter lock(33);
        // The 33 columns are the id and four groups of eight slots, starting at 1, 9, 17 and 25.
        // This fills the first slot of each group and leaves the others zero, with a required
        // skill of 1 in column 17.
        auto row = [&](uint32_t id, uint32_t kind, uint32_t index) {
            lock.row(quarnel_fixtures::sparse_row(33, {{0, id}, {1, kind}, {9, index}, {17, 1u}, {25, 5u}}));
        };
        // Kind 2 makes the index a LockType row, so 2 leads to the herb row below. Kind 1 makes it
        // an item entry, so the chest wants item 6000.
        row(kHerbLock, 2, 2);
        row(kChestLock, 1, 6000);
        row(kPickLock, 2, 1);
        // Written out in full because the row helper fixes the required skill at 1. Everything but
        // the id and the 50 equals the first herb lock.
        lock.row(quarnel_fixtures::sparse_row(33, {{0, kSkilledHerbLock}, {1, 2u}, {9, 2u}, {17, 50u}, {25, 5u}}));
        quarnel_fixtures::DbcWriter type(29);
        // Column 28 is the cursor name, and it has to spell a cursor kind the classifier knows.
        // Ids 1 and 2 are what the index column of the pick and herb locks points to.
        type.row(quarnel_fixtures::sparse_row(29, {{0, 1u}, {1, "Lockpicking"}, {28, "PickLock"}}));
        type.row(quarnel_fixtures::sparse_row(29, {{0, 2u}, {1, "Herbalism"}, {28, "GatherHerbs"}}));
        quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("Lock.dbc"), lock.bytes()},
                                             {quarnel_fixtures::dbc_path("LockType.dbc"), type.bytes()}});
        locks = *quarnel_formats::lock::load_lock_catalog(chain.chain());
        types = *quarnel_formats::lock_type::load_lock_type_catalog(chain.chain());
    }
};

// The callbacks capture this and the inputs point at sibling members, so a Scene has to stay where
// it was built: a copy would go on reading the first one.
struct Scene {
    engine::World w;
    // The entities serve as keys into views. What a target looks like comes from the map, not from
    // components in this world.
    engine::Entity unit_e = w.spawn(), corpse_e = w.spawn(), object_e = w.spawn();
    std::map<engine::Entity, TargetView> views;
    ObjectFields player = ObjectFields::from_pairs({{22, 100}, {28, 100}});
    // Shared by the three hover helpers. Each call overwrites it, so a view stored by an earlier
    // hover then shows the newest fields; a test that needs two targets at once gives the second
    // its own store.
    ObjectFields target_store;
    go_templates::GoTemplate tmpl;
    Locks locks;
    // Empty stands for a quest giver whose status is not known, which is a different case from any
    // number.
    std::optional<uint8_t> quest_status;
    CursorInputs in;

    Scene() {
        in.player_position = glm::vec3(0);
        in.player = &player;
        in.target = [this](engine::Entity e) -> std::optional<TargetView> {
            auto it = views.find(e);
            return it == views.end() ? std::nullopt : std::optional(it->second);
        };
        in.can_interact = [](const ObjectFields& u) { return u.unit_npc_flags() != 0; };
        in.can_attack = [](const ObjectFields& u) { return u.unit_faction_template() == kHostile; };
        in.go_template = [this](uint64_t) { return &tmpl; };
        in.own_channel = [](uint64_t) { return false; };
        in.quest_status = [this](uint64_t) { return quest_status; };
        in.locks = &locks.locks;
        in.lock_types = &locks.types;
        // Set apart from in.player. A test that swaps in.player, as the mounted case does, still
        // has locks judged against this player.
        in.lock_inputs.player = &player;
        // With no keys carried, a locked chest that wants item 6000 is refused throughout the
        // Scene tests.
        in.lock_inputs.carries = [](uint32_t) { return false; };
    }
    // The distance goes in twice, as the view's position along x from a player at the origin and
    // as the hover distance, so the two agree. No object is hovered, so the unit has no rival.
    Classified hover_unit(ObjectFields store, float at) {
        target_store = std::move(store);
        views[unit_e] = {glm::vec3(at, 0, 0), &target_store, std::nullopt};
        Hovered h;
        h.unit = kUnitGuid;
        h.unit_entity = unit_e;
        h.distance = at;
        return classify(in, h, {});
    }
    // Fills the corpse members of Hovered and leaves the unit ones empty, which is what sends
    // classify down the corpse rungs.
    Classified hover_corpse(ObjectFields store, float at) {
        target_store = std::move(store);
        views[corpse_e] = {glm::vec3(0, 0, at), &target_store, std::nullopt};
        Hovered h;
        h.corpse = kCorpseGuid;
        h.corpse_entity = corpse_e;
        h.distance = at;
        return classify(in, h, {});
    }
    // The lock id is written on each call, with 0 as the default, so that a lock from an earlier
    // case cannot leak into the next. The template is shared because go_template returns it for
    // any guid.
    Classified hover_object(ObjectFields store, float at, uint32_t lock_id = 0) {
        target_store = std::move(store);
        tmpl.lock_id = lock_id;
        views[object_e] = {glm::vec3(0, at, 0), &target_store, std::nullopt};
        return classify(in, {}, HoveredObject{kObjectGuid, object_e, at});
    }
};

TEST(WorldCursor, UnitLadder) {
    Scene s;
    ObjectFields mounted = s.player;
    // A value in field 133 is what makes the player mounted. The foe case then expects Point, yet
    // its third member stays true: riding changes the picture, not whether the target is one to
    // attack.
    mounted.merge(ObjectFields::from_pairs({{133, 1234}}));
    // The expected members are unable, kind and attack fork. Roles are tried in order and one that
    // does not apply falls through: flags 0x12 with quest status 1 skip the quest giver and give
    // Trainer, while 0x11 stops at gossip and gives Speak. The distances sit on both sides of a
    // limit, such as 5 and 6 yards for a vendor or 10.45 and 10.46 for a foe.
    struct Case {
        const char* name;
        ObjectFields unit;
        float at;
        std::optional<uint8_t> quest;
        bool mounted;
        Classified want;
    } cases[] = {
        {"a vendor at 5 yards", unit(0x4), 5.0f, {}, false, {false, K::Pickup, false}},
        {"a vendor at 6 yards", unit(0x4), 6.0f, {}, false, {true, K::Pickup, false}},
        {"a banker", unit(0x100), 1.0f, {}, false, {false, K::Buy, false}},
        {"gossip comes first", unit(0x1 | 0x10), 1.0f, {}, false, {false, K::Speak, false}},
        {"a quest giver with status 2", unit(0x2), 1.0f, 2, false, {false, K::Speak, false}},
        {"a quest giver with status 1 and a trainer", unit(0x2 | 0x10), 1.0f, 1, false, {false, K::Trainer, false}},
        {"a quest giver of unknown status", unit(0x2), 1.0f, {}, false, {false, K::Point, false}},
        {"a flight master", unit(0x8), 1.0f, {}, false, {false, K::Taxi, false}},
        {"an innkeeper", unit(0x80), 1.0f, {}, false, {false, K::Interact, false}},
        {"a foe at 10.45 yards", unit(0, kHostile), 10.45f, {}, false, {false, K::Attack, true}},
        {"a foe beyond 10.45 yards", unit(0, kHostile), 10.46f, {}, false, {true, K::Attack, true}},
        {"a foe while mounted", unit(0, kHostile), 3.0f, {}, true, {false, K::Point, true}},
        {"a bystander", unit(0), 1.0f, {}, false, {false, K::Point, false}},
        {"a lootable body at 7 yards", unit(0, kHostile, true, 0, 0x1), 7.0f, {}, false, {true, K::LootAll, false}},
        {"a lootable body in reach", unit(0, kHostile, true, 0, 0x1), 4.3f, {}, false, {false, K::LootAll, false}},
        {"a skinnable body", unit(0, kHostile, true, 0x04000000), 1.0f, {}, false, {false, K::Skin, false}},
        {"a dead bystander", unit(0, 1, true), 1.0f, {}, false, {false, K::Point, false}},
    };
    // These hold for the whole table. With auto-loot off the lootable bodies would give Pickup,
    // and without the skinning ability the skinnable one would give Point.
    s.in.auto_loot = true;
    s.in.knows_skinning = true;
    for (const Case& c : cases) {
        // Quest status and player are set for every case, since the Scene is shared and would
        // otherwise keep the previous case's values.
        s.quest_status = c.quest;
        s.in.player = c.mounted ? &mounted : &s.player;
        EXPECT_EQ(s.hover_unit(c.unit, c.at), c.want) << c.name;
    }
    // Shift swaps the loot kinds; the auto-interact walk keeps a far body from being unable.
    s.in.player = &s.player;
    s.in.shift = true;
    EXPECT_EQ(s.hover_unit(unit(0, kHostile, true, 0, 0x1), 7.0f), (Classified{true, K::Pickup, false}));
    s.in.auto_interact = true;
    EXPECT_EQ(s.hover_unit(unit(0, kHostile, true, 0, 0x1), 7.0f), (Classified{false, K::Pickup, false}));
    // Shift and auto-interact are still on, so lost control alone turns the body at 7 yards back
    // to unable.
    s.in.control_lost = true;
    EXPECT_EQ(s.hover_unit(unit(0, kHostile, true, 0, 0x1), 7.0f), (Classified{true, K::Pickup, false}));
}

TEST(WorldCursor, CorpseLadder) {
    Scene s;
    EXPECT_EQ(s.hover_corpse(corpse(true, false), 7.0f), (Classified{true, K::Pickup, false}));
    s.in.auto_loot = true;
    EXPECT_EQ(s.hover_corpse(corpse(true, false), 7.0f), (Classified{true, K::LootAll, false}));
    // The latch names the corpse whose loot is open. It lifts the reach limit: the same body at 7
    // yards was unable one check earlier.
    s.in.loot_latch = kCorpseGuid;
    EXPECT_EQ(s.hover_corpse(corpse(true, false), 7.0f), (Classified{false, K::LootAll, false}))
        << "its loot window is the open one";
    EXPECT_EQ(s.hover_corpse(corpse(false, true), 4.0f), (Classified{false, K::Point, false}))
        << "the insignia ability is not learned";
    // The latch still names this corpse, but 6 yards is unable all the same, so the exception
    // covers looting and not taking the insignia.
    s.in.knows_insignia = true;
    EXPECT_EQ(s.hover_corpse(corpse(false, true), 6.0f), (Classified{true, K::Skin, false}));
}

TEST(WorldCursor, GameObjectLadder) {
    Scene s;
    // Type, flags and lock decide together. The key chest is refused with flag 0x2 and usable
    // without it, though its lock row is the same. Reach depends on the type: 3.5 yards is too far
    // for a chair, while the player's own bobber works at 90. Where nothing is offered the result
    // is a plain Point, not an unable one.
    struct Case {
        const char* name;
        ObjectFields object;
        float at;
        uint32_t lock;
        bool own_channel;
        Classified want;
    } cases[] = {
        {"a herb node", object(3), 2.0f, kHerbLock, false, {false, K::GatherHerbs, false}},
        {"a locked chest the player cannot open", object(3, 0x2), 1.0f, kChestLock, false, {true, K::Interact, false}},
        {"an unlocked chest with a key slot", object(3), 1.0f, kChestLock, false, {false, K::Interact, false}},
        {"a pick-lock box at any distance", object(3, 0x2), 50.0f, kPickLock, false, {false, K::PickLock, false}},
        {"the player's bobber at 90 yards", object(17), 90.0f, 0, true, {false, K::Interact, false}},
        {"the player's bobber beyond 100 yards", object(17), 101.0f, 0, true, {true, K::Interact, false}},
        {"somebody else's bobber", object(17), 2.0f, 0, false, {false, K::Point, false}},
        {"a chair beyond 3 yards", object(7), 3.5f, 0, false, {true, K::Interact, false}},
        {"a mailbox", object(19), 2.0f, 0, false, {false, K::Mail, false}},
        {"a text object", object(9), 2.0f, 0, false, {false, K::Inspect, false}},
        {"a door out of reach", object(0), 6.0f, 0, false, {true, K::Interact, false}},
        {"an auction house", object(20), 1.0f, 0, false, {false, K::Point, false}},
        {"a guard post", object(21), 1.0f, 0, false, {false, K::Point, false}},
        {"an object in use", object(0, 0x1), 1.0f, 0, false, {false, K::Point, false}},
        {"a conditional object not activatable", object(0, 0x4), 1.0f, 0, false, {false, K::Point, false}},
    };
    for (const Case& c : cases) {
        const bool own = c.own_channel;
        // The flag is captured by value, so the callback kept in the inputs does not depend on the
        // loop's case.
        s.in.own_channel = [own](uint64_t) { return own; };
        EXPECT_EQ(s.hover_object(c.object, c.at, c.lock), c.want) << c.name;
    }
    // A trap shows only while hostile; a hostile anything else is refused.
    s.in.go_reaction = [](const ObjectFields&) { return std::optional<uint8_t>(1); };
    // Reaction 1 counts as hostile and 4, set below, does not. Type 6 is the trap and type 3
    // stands for the rest. The table above ran with no reaction callback set, and its objects were
    // usable.
    EXPECT_EQ(s.hover_object(object(6), 1.0f).kind, K::Interact);
    EXPECT_EQ(s.hover_object(object(3), 1.0f).kind, K::Point);
    s.in.go_reaction = [](const ObjectFields&) { return std::optional<uint8_t>(4); };
    EXPECT_EQ(s.hover_object(object(6), 1.0f).kind, K::Point);
    EXPECT_EQ(s.hover_object(object(3), 1.0f).kind, K::Interact);
}

TEST(WorldCursor, TheTargetInFrontIsClassified) {
    Scene s;
    s.target_store = unit(0x4);
    // Kept in its own store because target_store already holds the vendor, and both views must be
    // valid at once.
    ObjectFields mailbox = object(19);
    // Both things lie 1 yard away, well within reach. The choice between them therefore rests on
    // the hover distances given in the cases.
    s.views[s.unit_e] = {glm::vec3(1, 0, 0), &s.target_store, std::nullopt};
    s.views[s.object_e] = {glm::vec3(0, 1, 0), &mailbox, std::nullopt};
    Hovered unit_at_4;
    unit_at_4.unit = kUnitGuid;
    unit_at_4.unit_entity = s.unit_e;
    unit_at_4.distance = 4.0f;
    // The smaller hover distance wins and a tie goes to the unit: 4.0 against 4.0 shows the
    // vendor, 3.9 the mailbox. A distance of 0 beats any object, and an unselectable hit at 2
    // hides the mailbox at 4 instead of letting it through.
    struct Case {
        const char* name;
        Hovered hovered;
        float object_at;
        K want;
    } cases[] = {
        {"a unit and an object both at 4: the unit", unit_at_4, 4.0f, K::Pickup},
        {"the object at 3.9 wins", unit_at_4, 3.9f, K::Mail},
        {"a name-plate hover beats any object", [&] { Hovered h = unit_at_4; h.distance = 0; return h; }(), 0.5f,
         K::Pickup},
        {"an unselectable hit in front shows Point", [] { Hovered h; h.unselectable = true; h.distance = 2; return h; }(),
         4.0f, K::Point},
        {"an object alone", Hovered{}, 4.0f, K::Mail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classify(s.in, c.hovered, HoveredObject{kObjectGuid, s.object_e, c.object_at}).kind, c.want) << c.name;
    // Last in the test, because the position stays empty from here on.
    s.in.player_position.reset();
    EXPECT_EQ(classify(s.in, unit_at_4, {}), Classified{}) << "without the player's transform: Point";
}

TEST(WorldCursor, StemsAndPublishing) {
    // An unable cursor takes the prefix Unable before the kind's name. Point is the exception and
    // has a single form.
    struct Case {
        WorldCursor cursor;
        const char* stem;
    } cases[] = {{{false, K::Attack}, "Attack"},
                 {{true, K::Attack}, "UnableAttack"},
                 {{true, K::LootAll}, "UnableLootAll"},
                 {{true, K::Point}, "Point"},
                 {{false, K::GatherHerbs}, "GatherHerbs"},
                 {{false, K::Cast}, "Cast"}};
    for (const Case& c : cases) EXPECT_EQ(c.cursor.stem(), c.stem);

    WorldCursor cursor;
    AttackFork fork;
    // Both start true so that the first publish has to clear them; starting at false would let a
    // publish that does nothing pass.
    bool cursor_changed = true, fork_changed = true;
    publish({}, cursor, fork, cursor_changed, fork_changed);
    EXPECT_FALSE(cursor_changed || fork_changed) << "an unchanged cursor is not rewritten";
    // The first two members go to the cursor and the third to the fork, each with its own changed
    // flag.
    publish({true, K::Attack, true}, cursor, fork, cursor_changed, fork_changed);
    EXPECT_TRUE(cursor_changed && fork_changed);
    EXPECT_EQ(cursor, (WorldCursor{true, K::Attack}));
    EXPECT_TRUE(fork.value);
}

}  // namespace
}  // namespace quarnel_app::target::cursor_mode

namespace quarnel_app::target::cursor_mode {
namespace {

// One frame of the chain's cursor element over the world.
void run_cursor(engine::World& w) {
    // The system is registered and removed around a single run, so no run inherits system state
    // from the one before. ASSERT_TRUE returns from the enclosing function and so needs this
    // helper to return void; a failure ends the helper, not the calling test.
    const auto id = w.register_system("classify_cursor", &classify_cursor);
    ASSERT_TRUE(w.run_system(id));
    w.unregister_system(id);
}

TEST(WorldCursor, TheSystemReadsTransformsAndStoresFromTheWorld) {
    engine::World w;
    w.insert_resource(Hovered{});
    w.insert_resource(WorldCursor{});
    w.insert_resource(AttackFork{});
    // SelfPlayer marks the entity whose transform and fields stand for the player.
    w.spawn(engine::Transform{}, net::ObjectStore{ObjectFields::from_pairs({{22, 100}, {28, 100}})}, net::SelfPlayer{});
    engine::Transform far;
    far.translation = glm::vec3(0, 0, 7);
    const engine::Entity mailbox = w.spawn(far, net::ObjectStore{object(19)});
    w.insert_resource(HoveredObject{kObjectGuid, mailbox, 7.0f});
    run_cursor(w);
    EXPECT_EQ(*w.res<WorldCursor>(), (WorldCursor{true, K::Mail}));
    // The hover distance in HoveredObject stays at 7. The change from unable to usable therefore
    // shows that reach is measured between the transforms.
    w.get_mut<engine::Transform>(mailbox)->translation = glm::vec3(0, 0, 2);
    run_cursor(w);
    EXPECT_EQ(*w.res<WorldCursor>(), (WorldCursor{false, K::Mail}));
    // With nothing hovered the system writes the default cursor, so the mailbox cursor of the last
    // run does not linger.
    w.insert_resource(HoveredObject{});
    run_cursor(w);
    EXPECT_EQ(*w.res<WorldCursor>(), WorldCursor{});
}

TEST(WorldCursor, TheSystemOpensALockedChestWithACarriedKey) {
    engine::World w;
    w.insert_resource(Hovered{});
    w.insert_resource(WorldCursor{});
    w.insert_resource(AttackFork{});
    Locks locks;
    w.insert_resource(entities::Locks{locks.locks});
    w.insert_resource(entities::LockTypes{locks.types});
    go_templates::GameObjectTemplates templates;
    std::array<int32_t, 24> data{};
    // For a chest, type 3, the first data value is the lock id.
    data[0] = int32_t(kChestLock);
    templates.insert(0x200, 3, "Chest", data);
    w.insert_resource(std::move(templates));
    constexpr uint64_t kKeyItem = 0x4000000000000009ull;
    // Field 3 is the item's entry, and 6000 is the index in the chest lock's row. The item becomes
    // a carried key once the player's fields name its guid.
    const engine::Entity key = w.spawn(net::ObjectStore{ObjectFields::from_pairs({{3, 6000}})});
    const engine::Entity me = w.spawn(engine::Transform{}, net::SelfPlayer{},
                                      net::ObjectStore{ObjectFields::from_pairs({{22, 100}, {28, 100}})});
    // Chest and player share the origin, so distance plays no part and each unable below comes
    // from the lock.
    const engine::Entity chest = w.spawn(engine::Transform{}, net::ObjectStore{object(3, 0x2)});
    net::GuidIndex index;
    // Inventory fields hold guids, so the key needs an entry here for the system to get from the
    // backpack slot to the item's fields.
    index.map = {{kKeyItem, key}, {kObjectGuid, chest}};
    w.insert_resource(std::move(index));
    w.insert_resource(HoveredObject{kObjectGuid, chest, 1.0f});
    run_cursor(w);
    EXPECT_EQ(*w.res<WorldCursor>(), (WorldCursor{true, K::Interact})) << "no key: refused";
    // The whole store is replaced, hence the repeated health. Fields 532 and 533 are one backpack
    // slot, low half first: 0x4000000000000009 is stored as 9 and 0x40000000.
    w.get_mut<net::ObjectStore>(me)->fields =
        ObjectFields::from_pairs({{22, 100}, {28, 100}, {532, uint32_t(kKeyItem)}, {533, uint32_t(kKeyItem >> 32)}});
    run_cursor(w);
    EXPECT_EQ(*w.res<WorldCursor>(), (WorldCursor{false, K::Interact})) << "the key in the backpack opens it";
    // The lock is tested in the state the object's animation shows: no key slot applies in state 2.
    world_touch::GoAnim shown;
    // The object's own state field is still 1 and the key is still carried, so the refusal can
    // come from nothing but this component.
    shown.wire_state = 2;
    ASSERT_TRUE(w.insert(chest, shown));
    run_cursor(w);
    EXPECT_EQ(*w.res<WorldCursor>(), (WorldCursor{true, K::Interact})) << "the animation's state is tested";
}

// The system takes a unit's quest status from the quest giver, the auto-loot setting from the loot
// settings and skinning from the learned abilities.
TEST(WorldCursor, TheSystemReadsQuestStatusesAutoLootAndSkinning) {
    engine::World w;
    w.insert_resource(WorldCursor{});
    w.insert_resource(AttackFork{});
    w.insert_resource(HoveredObject{});
    w.spawn(engine::Transform{}, net::ObjectStore{ObjectFields::from_pairs({{22, 100}, {28, 100}})}, net::SelfPlayer{});
    const engine::Entity npc = w.spawn(engine::Transform{}, net::ObjectStore{unit(0x2)});
    // Each call replaces Hovered and runs the system once. The guid is the same for every entity
    // passed in, so a status set for it applies to whichever unit is hovered.
    const auto hover = [&](engine::Entity e) {
        Hovered h;
        h.unit = kUnitGuid;
        h.unit_entity = e;
        h.distance = 1.0f;
        w.insert_resource(h);
        run_cursor(w);
        return w.res<WorldCursor>()->kind;
    };
    EXPECT_EQ(hover(npc), K::Point) << "a quest giver without a status";
    w.init_resource<ui_quest::QuestGiver>();
    w.res_mut<ui_quest::QuestGiver>()->set_status(kUnitGuid, 2);
    EXPECT_EQ(hover(npc), K::Speak);

    // Dead, with the loot bit and the neutral faction 1. There are no loot settings in the world
    // yet, which counts as auto-loot off.
    const engine::Entity loot = w.spawn(engine::Transform{}, net::ObjectStore{unit(0, 1, true, 0, 0x1)});
    EXPECT_EQ(hover(loot), K::Pickup);
    w.insert_resource(ui_loot::LootConfig{true, true});
    EXPECT_EQ(hover(loot), K::LootAll);

    // The same kind of body with the skinnable flag in place of loot. It shows Point until the
    // learned abilities exist as a resource.
    const engine::Entity skin = w.spawn(engine::Transform{}, net::ObjectStore{unit(0, 1, true, 0x04000000)});
    EXPECT_EQ(hover(skin), K::Point);
    ui_action::LearnedAbilities learned;
    learned.skinning = 8613;
    w.insert_resource(learned);
    EXPECT_EQ(hover(skin), K::Skin);
}

// The player at the origin with the cursor resources; things placed along +x.
struct CursorWorld {
    engine::World w;
    engine::Entity me;
    // These four resources are in place before the first run. Locks, templates, spells and
    // settings are left out, and a test adds the ones it is about.
    CursorWorld() {
        w.insert_resource(Hovered{});
        w.insert_resource(HoveredObject{});
        w.insert_resource(WorldCursor{});
        w.insert_resource(AttackFork{});
        me = w.spawn(engine::Transform{}, net::SelfPlayer{},
                     net::ObjectStore{ObjectFields::from_pairs({{22, 100}, {28, 100}})});
    }
    // The distance passed here and the one given to the hover helpers should match, since one sets
    // the transform and the other the hover distance.
    engine::Entity place(ObjectFields fields, float at) {
        return w.spawn(engine::Transform::from_translation({at, 0, 0}), net::ObjectStore{std::move(fields)});
    }
    // Neither hover helper clears what the other inserted. A test that hovered a unit and then an
    // object in one world would have them compete by distance, so each world here is used for one
    // kind.
    WorldCursor hover_unit(engine::Entity e, float at) {
        Hovered h;
        h.unit = kUnitGuid;
        h.unit_entity = e;
        h.distance = at;
        w.insert_resource(h);
        run_cursor(w);
        return *w.res<WorldCursor>();
    }
    WorldCursor hover_object(engine::Entity e, float at) {
        w.insert_resource(HoveredObject{kObjectGuid, e, at});
        run_cursor(w);
        return *w.res<WorldCursor>();
    }
};

// A lootable body beyond reach is shown unable unless the click would walk there: the auto-interact
// setting is on and the player is alive, in control and possesses nothing.
TEST(WorldCursor, FarLootIsReachableWhileTheClickWouldWalkThere) {
    struct Case {
        const char* what;
        bool auto_interact;
        uint32_t my_health;
        std::optional<uint64_t> possessed;
        bool control_lost;
        bool unable;
    };
    const std::vector<Case> cases = {
        {"auto-interact off", false, 100, std::nullopt, false, true},
        {"auto-interact on", true, 100, std::nullopt, false, false},
        {"on, but the player is dead", true, 0, std::nullopt, false, true},
        {"on, but the player drives another unit", true, 100, 0xF130000000000099ull, false, true},
        {"on, but the player lost control", true, 100, std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world per case keeps one case's approach and player settings out of the next.
        CursorWorld t;
        player::approach::Approach approach;
        approach.auto_interact = c.auto_interact;
        t.w.insert_resource(approach);
        player::Player me;
        me.possessed = c.possessed;
        me.control_lost = c.control_lost;
        t.w.insert_resource(std::move(me));
        // Health 0 in field 22 is what makes the player dead. Maximum health stays at 100.
        t.w.get_mut<net::ObjectStore>(t.me)->fields = ObjectFields::from_pairs({{22, c.my_health}, {28, 100}});
        const engine::Entity body = t.place(unit(0, 1, true, 0, 0x1), 7.0f);
        EXPECT_EQ(t.hover_unit(body, 7.0f), (WorldCursor{c.unable, K::Pickup}));
    }
}

// A locked herb node opens with a known herb-gathering spell whose value, grown by the player's
// herbalism skill, reaches the lock's; a meeting stone the player is queued at offers nothing.
TEST(WorldCursor, TheSystemReadsKnownSpellsSkillsAndTheMeetingStoneQueue) {
    constexpr uint32_t kHerbSpell = 2366, kHerbalism = 182;
    // Builds a world in which everything but the player's knowledge and skill is ready, so each
    // check can add the one thing it is about. The world is held by pointer, so returning it does
    // not move it.
    const auto herb_world = [](uint32_t lock_id) {
        auto t = std::make_unique<CursorWorld>();
        Locks locks;
        t->w.insert_resource(entities::Locks{locks.locks});
        t->w.insert_resource(entities::LockTypes{locks.types});
        go_templates::GameObjectTemplates templates;
        std::array<int32_t, 24> data{};
        data[0] = int32_t(lock_id);
        templates.insert(0x200, 3, "Peacebloom", data);
        t->w.insert_resource(std::move(templates));
        // 1, and 1 more for each 1 of skill.
        quarnel_formats::spells::SpellDisplay herb;
        herb.id = kHerbSpell;
        // The 2 is the LockType row for herbs, the same number as the index in both herb locks.
        herb.open_lock = quarnel_formats::spells::OpenLock{0, 2};
        herb.effect_base_dice[0] = 1;
        // At 5 points per level, and five skill points to a level, the value grows by 1 per skill
        // point. Skill 0 gives 1, enough for the first lock but not for the one that asks for 50;
        // skill 50 gives 51.
        herb.effect_points_per_level[0] = 5.0f;
        quarnel_formats::spells::Displays displays;
        displays.insert(kHerbSpell, herb);
        t->w.insert_resource(
            ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}});
        // SkillLineAbility.dbc: column 1 the line, 2 the spell.
        quarnel_fixtures::RecordBuilder abilities(15);
        abilities.row({{0, quarnel_fixtures::RecordBuilder::u(1)}, {1, quarnel_fixtures::RecordBuilder::u(kHerbalism)},
                       {2, quarnel_fixtures::RecordBuilder::u(kHerbSpell)}});
        t->w.insert_resource(ui_spellbook::SkillLines{quarnel_formats::skill_lines::SkillLineCatalog::from_tables(
            quarnel_fixtures::RecordBuilder(22).build(), abilities.build(), nullptr, nullptr, {})});
        return t;
    };
    const auto t = herb_world(kHerbLock);
    const engine::Entity node = t->place(object(3, 0x2), 2.0f);
    EXPECT_EQ(t->hover_object(node, 2.0f), (WorldCursor{true, K::GatherHerbs})) << "the spell is not known";
    // The spell's data was in the catalog all along; what changes is that the player now knows it.
    t->w.insert_resource(ui_action::PlayerActions{{}, {kHerbSpell}, false});
    EXPECT_EQ(t->hover_object(node, 2.0f), (WorldCursor{false, K::GatherHerbs})) << "the known spell opens it";

    const auto u = herb_world(kSkilledHerbLock);
    u->w.insert_resource(ui_action::PlayerActions{{}, {kHerbSpell}, false});
    const engine::Entity skilled = u->place(object(3, 0x2), 2.0f);
    EXPECT_EQ(u->hover_object(skilled, 2.0f), (WorldCursor{true, K::GatherHerbs})) << "no herbalism skill";
    // Herbalism in the first skill slot at 50.
    u->w.get_mut<net::ObjectStore>(u->me)->fields =
        ObjectFields::from_pairs({{22, 100}, {28, 100}, {718, kHerbalism}, {719, 50u | (300u << 16)}});
    // Field 718 names the skill line and 719 packs the current value in the low half and the
    // maximum, 300, in the high half. The spell is worth 51 with the current 50, which meets the
    // lock's 50.
    EXPECT_EQ(u->hover_object(skilled, 2.0f), (WorldCursor{false, K::GatherHerbs})) << "skill 50 opens it";

    CursorWorld s;
    go_templates::GameObjectTemplates stones;
    // The third data value, 215, is the area the stone belongs to.
    stones.insert(0x200, 23, "Meeting Stone", std::array<int32_t, 24>{1, 60, 215});
    s.w.insert_resource(std::move(stones));
    const engine::Entity stone = s.place(object(23), 2.0f);
    EXPECT_EQ(s.hover_object(stone, 2.0f), (WorldCursor{false, K::Interact})) << "not queued";
    s.w.init_resource<ui_dialog_verbs::MeetingStone>();
    // The queue's area equals the stone's, so the stone drops to the default cursor, though it is
    // as near as in the check before.
    s.w.res_mut<ui_dialog_verbs::MeetingStone>()->area = 215;
    EXPECT_EQ(s.hover_object(stone, 2.0f), WorldCursor{}) << "queued at its area";
}

}  // namespace
}  // namespace quarnel_app::target::cursor_mode
