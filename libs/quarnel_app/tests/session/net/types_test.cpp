/*
 * Checks the value types shared by the network code: how merging an update into an object's field
 * store yields FieldChanged messages, how those messages are read, and how GUIDs, coordinates and
 * entity lookups work. The helper block builds a store or an update, and merge runs the two
 * together and collects what is reported. In the merge cases a block_len of 0 marks a plain values
 * update, while a nonzero one marks a creation that brings its own layout.
 */
#include <gtest/gtest.h>

#include "engine/ecs/function_system.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace session_net_types_test_file {

namespace {

using namespace quarnel_app::net;

ObjectFields block(uint16_t block_len, std::vector<std::pair<uint16_t, uint32_t>> pairs) {
    ObjectFields f = ObjectFields::from_pairs(pairs);
    f.block_len = block_len;
    return f;
}

// The store is changed in place, while the update is taken by value so the table's constant case
// stays intact.
std::vector<FieldChanged> merge(ObjectFields& store, ObjectFields update) {
    std::vector<FieldChanged> out;
    merge_store_fields(store, std::move(update), engine::Entity{}, 7, [&](FieldChanged m) { out.push_back(m); });
    return out;
}

struct Change {
    uint16_t field;
    uint32_t old_value, new_value;
};

// The merge rule over small stores: each case starts from a store, merges one update and lists the
// messages expected (all with the type the store had before the merge).
TEST(FieldChangedMerge, Table) {
    struct Case {
        const char* name;
        ObjectFields store;
        ObjectFields update;
        std::vector<Change> expected;
        std::vector<std::pair<uint16_t, uint32_t>> after;  // fields set afterwards
    };
    // A creation replaces the store: field 30 held 5, is absent from the new block, and so is
    // reported as 5 to 0 and unset. A field not yet stored compares as 0, so a first {9, 0} is
    // stored but not reported. The layout limit is exclusive: a store of 26 refuses field 26
    // itself.
    const std::vector<Case> cases = {
        {"creation over creation reports dropped fields with new 0",
         block(188, {{0, 7}, {2, 9}, {30, 5}}), block(188, {{0, 7}, {2, 0x19}, {40, 1}}),
         {{2, 9, 0x19}, {30, 5, 0}, {40, 0, 1}}, {{0, 7}, {2, 0x19}, {40, 1}}},
        {"values block equal to the store reports nothing", block(188, {{5, 1}, {6, 2}}), block(0, {{5, 1}, {6, 2}}),
         {}, {{5, 1}, {6, 2}}},
        {"values block sets and reports in ascending order", block(26, {{8, 3}}), block(0, {{20, 2}, {8, 4}, {9, 0}}),
         {{8, 3, 4}, {20, 0, 2}}, {{8, 4}, {9, 0}, {20, 2}}},
        {"fields past the store's layout are refused unreported", block(26, {{8, 3}}),
         block(0, {{8, 4}, {26, 1}, {40, 2}}), {{8, 3, 4}}, {{8, 4}}},
        {"a creation keeps its own layout", block(26, {{8, 3}}), block(188, {{8, 3}, {100, 1}, {188, 2}}),
         {{100, 0, 1}}, {{8, 3}, {100, 1}}},
        {"a first value of 0 and a dropped 0 report nothing", block(6, {{3, 0}}), block(6, {{4, 0}}), {}, {{4, 0}}},
        {"unknown type merges silently, creation included", block(0, {{1, 5}}), block(188, {{1, 6}, {2, 8}}), {},
         {{1, 6}, {2, 8}}},
        {"values over a values-only store stay silent", block(0, {{1, 5}}), block(0, {{1, 9}}), {}, {{1, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectFields store = c.store;
        // Taken before the merge, because a creation brings its own block_len: when 188 lands on a
        // store of 26, the message for field 100 must carry the type for 26.
        const uint8_t type = object_type_of_block_len(store.block_len);
        auto got = merge(store, c.update);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].field, c.expected[i].field);
            EXPECT_EQ(got[i].old_value, c.expected[i].old_value);
            EXPECT_EQ(got[i].new_value, c.expected[i].new_value);
            EXPECT_EQ(got[i].object_type, type);
            EXPECT_EQ(got[i].guid, 7u);
        }
        for (auto [field, value] : c.after) {
            EXPECT_TRUE(store.is_sent(field)) << field;
            EXPECT_EQ(store.raw(field), value) << field;
        }
        size_t set = 0;
        // Counting the mask's set bits catches leftovers the loop above cannot see, such as a
        // dropped field 30 still marked as set.
        for (uint32_t w : store.mask) set += size_t(std::popcount(w));
        EXPECT_EQ(set, c.after.size());
    }
}

TEST(FieldChangedMerge, ValuesOnlyStoreReportsAfterItsFirstCreation) {
    ObjectFields store = block(0, {{1, 5}});
    // The store has no known type before this creation, so 5 to 6 goes unreported. The creation's
    // length of 188 stays behind, and the next change, 6 to 7, is reported as type 3.
    EXPECT_TRUE(merge(store, block(188, {{1, 6}})).empty());
    auto after = merge(store, block(0, {{1, 7}}));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].object_type, 3);
}

TEST(FieldChangedMerge, MergeMarksTheStoreChangedEvenWithoutChanges) {
    engine::World w;
    auto& msgs = w.add_message<FieldChanged>();
    const engine::Entity e = w.spawn(ObjectStore{block(188, {{5, 1}})});
    // A watcher that has seen the spawn: from here only the merge can mark the store.
    size_t changed = 0;
    // The same system object has to be run each time: Changed compares against that system's own
    // previous run, so a new one would count the spawn again.
    auto watch = engine::make_system(
        "watch", [&](engine::Query<engine::Entity, engine::Changed<ObjectStore>> q) { changed = q.count(); });
    watch->run(w, nullptr);
    ASSERT_EQ(changed, 1u);
    watch->run(w, nullptr);
    ASSERT_EQ(changed, 0u);
    auto merge = engine::make_system("merge", [&](engine::Query<engine::Mut<ObjectStore>> q,
                                                  engine::MessageWriter<FieldChanged> writer) {
        for (auto [store] : q) merge_store_fields(store, block(0, {{5, 1}}), e, 1, writer);
    });
    merge->run(w, nullptr);
    EXPECT_EQ(msgs.len(), 0u) << "the same value again is no field change";
    watch->run(w, nullptr);
    // The filter fires for a merge that wrote no message, so a system using Changed<ObjectStore>
    // cannot take it as proof that a value moved.
    EXPECT_EQ(changed, 1u);
}

// The slot is field minus base, given for types 3 and 4 when the field lies from base up to but
// not including base + count. With field 50, base 48 gives 2, while base 51 gives nothing instead
// of a difference wrapped below zero.
TEST(FieldChanged, UnitArraySlot) {
    FieldChanged m;
    m.field = 50;
    for (uint8_t type : {0, 1, 2, 5, 6, 7}) {
        m.object_type = type;
        EXPECT_FALSE(m.unit_array_slot(48, 10)) << int(type);
    }
    for (uint8_t type : {3, 4}) {
        m.object_type = type;
        EXPECT_EQ(m.unit_array_slot(48, 10), std::optional<uint16_t>(2));
        EXPECT_FALSE(m.unit_array_slot(40, 10));  // field == base + count
        EXPECT_EQ(m.unit_array_slot(50, 1), std::optional<uint16_t>(0));
        EXPECT_FALSE(m.unit_array_slot(51, 3));
    }
}

TEST(FieldEdges, CollectConsumesWhatItSaw) {
    engine::Messages<FieldChanged> msgs;
    // Two moves of field 4 on GUID 1 collapse into one pair, so three messages make two pairs.
    msgs.write(FieldChanged{{}, 1, 0, 1, 4, 3});
    msgs.write(FieldChanged{{}, 1, 1, 2, 4, 3});
    msgs.write(FieldChanged{{}, 2, 0, 1, 9, 3});
    // The read position is kept here, which is why the second collect finds nothing new.
    engine::MessageCursor cursor;
    engine::MessageReader<FieldChanged> reader(&msgs, &cursor);
    FieldEdges first = FieldEdges::collect(reader);
    EXPECT_EQ(first.pairs.size(), 2u);
    EXPECT_TRUE(first.moved(1, 4));
    EXPECT_TRUE(first.moved(2, 9));
    // GUID 1 and field 9 both occur, but not in the same message, and only the combination counts.
    EXPECT_FALSE(first.moved(1, 9));
    EXPECT_TRUE(FieldEdges::collect(reader).pairs.empty());
}

TEST(Guids, KindsByHighBits) {
    // Zero has the same empty top 16 bits as a player GUID and has to be told apart; players run
    // from 1 to 2^48 - 1.
    EXPECT_EQ(guid_kind(0), GuidKind::None);
    EXPECT_FALSE(is_player_guid(0));
    EXPECT_TRUE(is_player_guid(1));
    EXPECT_TRUE(is_player_guid((uint64_t(1) << 48) - 1));
    EXPECT_FALSE(is_player_guid(uint64_t(1) << 48));
    // The entry sits just above the low 24 bits: 0xF130000123000045 shifted right by 24 ends in
    // 0x000123. The 0x1FC0 form below carries its entry, 0x1234, in the low bits instead.
    EXPECT_EQ(guid_creature_entry(0xF130000123000045ull), std::optional<uint32_t>(0x123));
    EXPECT_EQ(guid_creature_entry(0xF140000456000001ull), std::optional<uint32_t>(0x456));
    EXPECT_EQ(guid_gameobject_entry(0xF1100000AB000002ull), std::optional<uint32_t>(0xAB));
    EXPECT_EQ(guid_gameobject_entry(0x1FC0000000001234ull), std::optional<uint32_t>(0x1234));
    EXPECT_EQ(guid_kind(0x4000000000000009ull), GuidKind::Item);
    EXPECT_FALSE(guid_creature_entry(0x4000000000000009ull));
    EXPECT_EQ(guid_kind(0xF150000000000001ull), GuidKind::Other);
}

TEST(Coordinates, GameAxesToEngineAxes) {
    // (x, y, z) becomes (-y, z, -x). The position involves just swaps and signs and is compared
    // exactly, while the rotated vectors need a tolerance.
    const engine::Transform t = game_transform(1, 2, 3, float(M_PI / 2));
    EXPECT_EQ(t.translation, glm::vec3(-2, 3, -1));
    // Facing 0 looks along the game's +x, the engine's -Z; a quarter turn looks along the game's +y.
    const glm::vec3 ahead = game_transform(0, 0, 0, 0).forward();
    EXPECT_NEAR(ahead.z, -1.0f, 1e-6);
    const glm::vec3 turned = t.forward();
    EXPECT_NEAR(turned.x, -1.0f, 1e-6);  // game +y is engine -x
    EXPECT_EQ(t.scale, glm::vec3(1));
}

TEST(Objects, LookupsAndThePlayerEntity) {
    engine::World w;
    GuidIndex index;
    const engine::Entity a = w.spawn(Guid{10}, ObjectStore{block(188, {{2, 0x19}})});
    const engine::Entity bare = w.spawn(Guid{11});
    const engine::Entity gone = w.spawn(Guid{12}, ObjectStore{});
    index.map = {{10, a}, {11, bare}, {12, gone}};
    // The index keeps its entry for 12, which now names a dead entity. That, an entity without a
    // store (11) and a GUID not in the index (99) all give a null object.
    w.despawn(gone);
    {
        Objects objects(index, w.query<const ObjectStore&>(), w.query<engine::Entity, engine::With<SelfPlayer>>());
        EXPECT_EQ(objects.entity(10), std::optional(a));
        ASSERT_NE(objects.object(10), nullptr);
        EXPECT_TRUE(objects.object(10)->is_unit());
        EXPECT_EQ(objects.object(11), nullptr);
        EXPECT_EQ(objects.object(12), nullptr);
        EXPECT_EQ(objects.object(99), nullptr);
        EXPECT_EQ(objects.player().error(), PlayerLookupError::None);
        EXPECT_EQ(objects.countdowns(10), nullptr) << "no item timers were given";
    }
    w.insert(a, quarnel_app::items::Countdowns{});
    {
        Objects objects(index, w.query<const ObjectStore&>(), w.query<engine::Entity, engine::With<SelfPlayer>>(),
                        w.query<const quarnel_app::items::Countdowns&>());
        EXPECT_NE(objects.countdowns(10), nullptr);
        EXPECT_EQ(objects.countdowns(11), nullptr);
        EXPECT_EQ(objects.countdowns(99), nullptr);
    }
    w.insert(a, SelfPlayer{});
    EXPECT_EQ(Objects(index, w.query<const ObjectStore&>(), w.query<engine::Entity, engine::With<SelfPlayer>>())
                  .player()
                  .value(),
              a);
    // The player is found by its marker, not by GUID, so a second marked entity is reported as an
    // error instead of one being picked.
    w.insert(bare, SelfPlayer{});
    EXPECT_EQ(Objects(index, w.query<const ObjectStore&>(), w.query<engine::Entity, engine::With<SelfPlayer>>())
                  .player()
                  .error(),
              PlayerLookupError::Several);
}

}  // namespace
}  // namespace session_net_types_test_file
