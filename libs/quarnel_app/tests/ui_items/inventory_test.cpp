/*
 * Checks three readings of one small inventory: the walk over all carried items, the count of an
 * entry across its stacks, and the guid at an interface bag and slot. The fixture spawns the
 * items, indexes them by guid and places those guids in the player's fields or the bag's. Each
 * test then takes its own objects() view of that world.
 */
#include "quarnel_app/ui_items/inventory.hpp"

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_app/net/types.hpp"

namespace quarnel_app::ui_items {
namespace {

void put(std::vector<std::pair<uint16_t, uint32_t>>& pairs, uint16_t field, uint64_t guid) {
    pairs.emplace_back(field, uint32_t(guid));
    pairs.emplace_back(uint16_t(field + 1), uint32_t(guid >> 32));
}

// A worn ring, a bag in the second bag slot holding a stack of 3 shards, 2 more shards and one
// shard whose stack count was never sent in the backpack.
struct Inventory : ::testing::Test {
    static constexpr uint64_t kRing = 0x4000000000000001ull, kBag = 0x4000000000000002ull,
                              kBagShards = 0x4000000000000003ull, kPackShards = 0x4000000000000004ull,
                              kLoneShard = 0x4000000000000005ull;
    static constexpr uint32_t kShard = 6265;
    engine::World w;
    net::GuidIndex index;
    ObjectFields player;

    Inventory() {
        item(kRing, {{3, 10}});
        // Field 48 is the slot count: 6 allows slots 0 to 5, and slot 4 has its guid at fields 58
        // and 59.
        std::vector<std::pair<uint16_t, uint32_t>> bag{{3, 20}, {48, 6}};
        put(bag, 50 + 2 * 4, kBagShards);
        item(kBag, bag);
        item(kBagShards, {{3, kShard}, {14, 3}});
        item(kPackShards, {{3, kShard}, {14, 2}});
        // Without field 14 the item still counts as one, which makes the shard total 3 + 2 + 1 =
        // 6.
        item(kLoneShard, {{3, kShard}});
        std::vector<std::pair<uint16_t, uint32_t>> me;
        put(me, 486 + 2 * 11, kRing);
        put(me, 486 + 2 * 20, kBag);
        put(me, 532 + 2 * 0, kPackShards);
        put(me, 532 + 2 * 15, kLoneShard);
        // A zero guid means an empty slot: the walk leaves out player slot 32 and slot_guid gives
        // no value for it.
        put(me, 532 + 2 * 9, 0);  // an emptied slot
        player = ObjectFields::from_pairs(me);
    }
    void item(uint64_t guid, std::vector<std::pair<uint16_t, uint32_t>> pairs) {
        index.map[guid] = w.spawn(net::ObjectStore{ObjectFields::from_pairs(pairs)});
    }
    net::Objects objects() {
        // The view is built from the index and fresh queries on each call, after the constructor
        // has spawned every item.
        return net::Objects(index, w.query<const net::ObjectStore&>(), w.query<engine::Entity, engine::With<net::SelfPlayer>>());
    }
};

TEST_F(Inventory, WalkedEquippedThenBagsThenBackpackAndCountedByStack) {
    const auto o = objects();
    EXPECT_EQ(collect_inventory(player, o),
              (std::vector<CarriedItem>{{kPlayerBag, 11, kRing}, {kPlayerBag, 20, kBag}, {20, 4, kBagShards},
                                        {kPlayerBag, 23, kPackShards}, {kPlayerBag, 23 + 15, kLoneShard}}));
    EXPECT_EQ(count_of(player, o, kShard), 6u);
    // The ring has no stack count either, so it counts as 1; an entry nobody carries gives 0.
    EXPECT_EQ(count_of(player, o, 10), 1u);
    EXPECT_EQ(count_of(player, o, 99), 0u);
}

// Interface bag 2 is the bag worn in player slot 20, while the walk above reports that bag as 20.
// Equipped slot 23 tests the upper bound: its field would be 486 + 2 * 23 = 532, where kPackShards
// lies, so without the bound the first backpack item would come back as equipped.
TEST_F(Inventory, InterfacePositionsNameTheirItems) {
    const auto o = objects();
    struct Case {
        int32_t bag;
        uint32_t slot;
        std::optional<uint64_t> guid;
    } cases[] = {
        {kBackpackBag, 0, kPackShards}, {kBackpackBag, 15, kLoneShard}, {kBackpackBag, 9, std::nullopt},
        {kBackpackBag, 16, std::nullopt} /* past the backpack */,
        {2, 4, kBagShards},             {2, 6, std::nullopt} /* past the bag's slots */,
        {1, 0, std::nullopt} /* no bag worn there */,
        {kEquippedBag, 11, kRing},      {kEquippedBag, 23, std::nullopt},
        {-1, 0, std::nullopt} /* the bank is not in the player's fields */,
    };
    for (const Case& c : cases) EXPECT_EQ(slot_guid(player, o, c.bag, c.slot), c.guid) << c.bag << " " << c.slot;
}

}  // namespace
}  // namespace quarnel_app::ui_items
