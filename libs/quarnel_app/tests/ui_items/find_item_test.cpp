/*
 * Builds items in a small world, indexes them by guid, writes those guids into a player's slot
 * fields and checks which position find_item reports for an item entry. Each guid leads through
 * the index to an entity whose ObjectStore holds the entry in field 3. Two items share entry 30,
 * so the search order shows in the result.
 */
#include "quarnel_app/ui_items/find_item.hpp"

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_app/net/types.hpp"

namespace quarnel_app::ui_items {
namespace {

// A guid field pair at a field index.
void put(std::vector<std::pair<uint16_t, uint32_t>>& pairs, uint16_t field, uint64_t guid) {
    // Low word first: kWorn at field 494 becomes {494, 1} and {495, 0x40000000}.
    pairs.emplace_back(field, uint32_t(guid));
    pairs.emplace_back(uint16_t(field + 1), uint32_t(guid >> 32));
}

TEST(FindItem, EquippedThenBagsThenBackpack) {
    constexpr uint64_t kWorn = 0x4000000000000001ull, kBag = 0x4000000000000002ull, kInBag = 0x4000000000000003ull,
                       kPacked = 0x4000000000000004ull, kPackedOther = 0x4000000000000005ull;
    engine::World w;
    net::GuidIndex index;
    auto item = [&](uint64_t guid, std::vector<std::pair<uint16_t, uint32_t>> pairs) {
        index.map[guid] = w.spawn(net::ObjectStore{ObjectFields::from_pairs(pairs)});
    };
    item(kWorn, {{3, 10}});
    // The searches for 40 and 50 find no match in this bag, so they must get past its 200 claimed
    // slots.
    std::vector<std::pair<uint16_t, uint32_t>> bag{{3, 20}, {48, 200}};  // a slot count past the fields
    put(bag, 50 + 2 * 5, kInBag);
    item(kBag, bag);
    item(kInBag, {{3, 30}});
    item(kPacked, {{3, 30}});
    item(kPackedOther, {{3, 40}});
    std::vector<std::pair<uint16_t, uint32_t>> me;
    put(me, 486 + 2 * 4, kWorn);
    put(me, 486 + 2 * 20, kBag);
    put(me, 532 + 2 * 3, kPacked);
    // Backpack slots continue the equipped numbering, as 532 = 486 + 2 * 23: field 546 is backpack
    // slot 7 and player slot 30.
    put(me, 532 + 2 * 7, kPackedOther);
    const ObjectFields player = ObjectFields::from_pairs(me);
    const net::Objects objects(index, w.query<const net::ObjectStore&>(),
                               w.query<engine::Entity, engine::With<net::SelfPlayer>>());
    struct Case {
        uint32_t entry;
        std::optional<CarriedItem> want;
    } cases[] = {
        {10, CarriedItem{kPlayerBag, 4, kWorn}},
        {20, CarriedItem{kPlayerBag, 20, kBag}} /* the bag itself is worn in a bag slot */,
        {30, CarriedItem{20, 5, kInBag}} /* the bag comes before the backpack */,
        {40, CarriedItem{kPlayerBag, 23 + 7, kPackedOther}},
        {50, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(find_item(player, objects, c.entry), c.want) << c.entry;
}

}  // namespace
}  // namespace quarnel_app::ui_items
