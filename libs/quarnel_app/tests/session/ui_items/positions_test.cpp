/*
 * Checks how a container and slot turn into the position bytes sent to the server, and how the
 * player's update fields are walked to find, count and list items. The fixtures gather the
 * player's fields as (field, value) pairs and spawn item objects into an ECS world indexed by
 * GUID. A test places items, then hands a snapshot from player() and a view from objects() to the
 * function it checks. Slots placed after a snapshot need a new player() call. The last tests cover
 * item links and equip slots, which need no world.
 */
#include "quarnel_app/session/ui_items/positions.hpp"

#include <gtest/gtest.h>

#include <map>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::ui_items {
namespace {

using Pairs = std::vector<std::pair<uint16_t, uint32_t>>;

// The player's update fields that hold item GUIDs, by area.
constexpr uint16_t kInvField = 486, kPackField = 532, kBankField = 564, kBankBagField = 612, kKeyringField = 648;
// Item and bag fields.
constexpr uint16_t kEntry = 3, kStack = 14, kCharges = 16, kNumSlots = 48, kBagSlotField = 50;

// A GUID takes two 32-bit fields, low half first, which is why slots lie two fields apart. For
// 0x4000000000000003 the first field gets 3 and the next 0x40000000.
void put(Pairs& pairs, uint16_t field, uint64_t guid) {
    pairs.emplace_back(field, uint32_t(guid));
    pairs.emplace_back(uint16_t(field + 1), uint32_t(guid >> 32));
}

// A player and the item objects the store holds; each test places what it needs.
struct Carried : ::testing::Test {
    engine::World w;
    net::GuidIndex index;
    // The pairs only describe the player; a later pair for the same field stands in for the
    // earlier one, which lets a test put another item into a slot already used.
    Pairs me;

    // Registers the object under its GUID without placing it anywhere. An item counts as carried
    // once some slot field names it.
    void item(uint64_t guid, Pairs pairs) { index.map[guid] = w.spawn(net::ObjectStore{ObjectFields::from_pairs(pairs)}); }
    // A bag object of `slots` slots holding `contents` (slot, guid).
    void bag(uint64_t guid, uint32_t entry, uint32_t slots, std::vector<std::pair<uint8_t, uint64_t>> contents) {
        Pairs pairs{{kEntry, entry}, {kNumSlots, slots}};
        // Slots are zero-based here, so slot 4 of a bag lands in fields 58 and 59 (50 + 2 * 4).
        for (auto [slot, g] : contents) put(pairs, uint16_t(kBagSlotField + 2 * slot), g);
        item(guid, pairs);
    }
    // `area` is the first field of a block and `slot` is zero-based within it. Slot 20 of
    // kInvField is 486 + 40 = 526, and slot 63 would be 612, the first bank bag field, so
    // inventory slots can reach the bank bags too.
    void at(uint16_t area, uint8_t slot, uint64_t guid) { put(me, uint16_t(area + 2 * slot), guid); }
    // Builds the fields anew from `me` on each call; a snapshot taken earlier does not see later
    // at() calls.
    ObjectFields player() const { return ObjectFields::from_pairs(me); }
    net::Objects objects() {
        return net::Objects(index, w.query<const net::ObjectStore&>(), w.query<engine::Entity, engine::With<net::SelfPlayer>>());
    }
};

// Slots given to wire_pos count from 1, the slots it returns from 0. Positions on the player
// itself carry bag byte 255: backpack slot 1 becomes 23, bank slot 1 becomes 39 and keyring slot 1
// becomes 81. Inside a bag, the bag byte is the slot the bag sits in: bags 1 to 4 give 19 to 22,
// bank bags 5 to 10 give 63 to 68.
TEST(WirePositions, EveryContainerWithinItsRangeAndNothingPastIt) {
    struct Case {
        int64_t container;
        // Wider than the byte on the wire on purpose: 257 and 256 + 64 would become 1 and 64 if
        // cut to a byte before the range check, and would then pass as real slots.
        uint32_t slot;
        std::optional<WirePos> want;
    } cases[] = {
        {kBackpack, 1, WirePos{255, 23}},   {kBackpack, 16, WirePos{255, 38}},  {kBackpack, 17, std::nullopt},
        {1, 1, WirePos{19, 0}},             {4, 36, WirePos{22, 35}},           {2, 37, std::nullopt},
        {kBank, 1, WirePos{255, 39}},       {kBank, 24, WirePos{255, 62}},      {kBank, 25, std::nullopt},
        {5, 1, WirePos{63, 0}},             {10, 36, WirePos{68, 35}},          {10, 37, std::nullopt},
        {kKeyring, 1, WirePos{255, 81}},    {kKeyring, 16, WirePos{255, 96}},   {kKeyring, 17, std::nullopt},
        {kInventory, 1, WirePos{255, 0}},   {kInventory, 23, WirePos{255, 22}}, {kInventory, 24, std::nullopt},
        {kInventory, 40, std::nullopt} /* a bank slot addressed as an inventory slot id */,
        {kInventory, 63, std::nullopt},     {kInventory, 64, WirePos{255, 63}}, {kInventory, 69, WirePos{255, 68}},
        {kInventory, 70, std::nullopt},     {kBackpack, 257, std::nullopt},     {kInventory, 256 + 64, std::nullopt},
        {11, 1, std::nullopt},              {-3, 1, std::nullopt},              {255, 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(wire_pos(c.container, c.slot), c.want) << c.container << "/" << c.slot;
    // Slot 0 is below the first slot in every kind of container, and an unsigned 0 - 1 would wrap,
    // so it must be turned down before the subtraction.
    for (const int64_t container : {kBackpack, int64_t(1), int64_t(4), kBank, int64_t(5), int64_t(10), kKeyring, kInventory})
        EXPECT_EQ(wire_pos(container, 0), std::nullopt) << "slot 0 of " << container;

    // wire_bag gives the bag byte alone, so it needs no slot, and it knows the same containers as
    // wire_pos: 11 and -3 have none.
    struct BagCase {
        int64_t container;
        std::optional<uint8_t> want;
    } bags[] = {{kBackpack, 255}, {kBank, 255}, {kKeyring, 255}, {kInventory, 255}, {1, 19},
                {4, 22},          {5, 63},      {10, 68},        {11, std::nullopt}, {-3, std::nullopt}};
    for (const BagCase& c : bags) EXPECT_EQ(wire_bag(c.container), c.want) << c.container;
}

// The items cover each area once, and the two lookups count slots differently: slot_guid from 0,
// slot_guid_count from 1.
TEST_F(Carried, EachContainerReadsItsOwnPositions) {
    constexpr uint64_t kHelm = 0x4000000000000001, kBag2 = 0x4000000000000002, kInBag = 0x4000000000000003,
                       kPacked = 0x4000000000000004, kBanked = 0x4000000000000005, kBankBag = 0x4000000000000006,
                       kInBankBag = 0x4000000000000007, kKey = 0x4000000000000008, kLost = 0x4000000000000009;
    item(kHelm, {{kEntry, 10}});
    bag(kBag2, 20, 6, {{4, kInBag}});
    item(kInBag, {{kEntry, 30}, {kStack, 7}});
    item(kPacked, {{kEntry, 30}});
    item(kBanked, {{kEntry, 40}});
    bag(kBankBag, 21, 12, {{11, kInBankBag}});
    item(kInBankBag, {{kEntry, 50}});
    item(kKey, {{kEntry, 60}});
    at(kInvField, 0, kHelm);
    // Inventory slot 20 holds container 2, since container 1 sits in slot 19.
    at(kInvField, 20, kBag2);
    at(kInvField, 21, kLost);  // a bag the store does not hold
    at(kPackField, 2, kPacked);
    // A GUID of zero means an empty slot, so the lookup must answer nothing even though the fields
    // were sent.
    at(kPackField, 3, 0);  // an emptied slot
    at(kBankField, 23, kBanked);
    // The first bank bag is container 5, and the same bag is inventory slot 63 for kInventory.
    at(kBankBagField, 0, kBankBag);
    at(kKeyringField, 15, kKey);
    const ObjectFields p = player();
    const auto o = objects();

    struct Case {
        int64_t container;
        uint32_t slot;  // zero-based
        std::optional<uint64_t> want;
    } cases[] = {
        {kBackpack, 2, kPacked},      {kBackpack, 3, std::nullopt}, {kBackpack, 16, std::nullopt},
        {2, 4, kInBag},               {2, 5, std::nullopt},         {1, 0, std::nullopt} /* no bag worn there */,
        {3, 0, std::nullopt} /* its bag is not in the store */,     {kBank, 23, kBanked},
        {5, 11, kInBankBag},          {6, 0, std::nullopt},         {kKeyring, 15, kKey},
        {kInventory, 0, kHelm},       {kInventory, 20, kBag2},      {kInventory, 63, kBankBag},
        {kInventory, 64, std::nullopt}, {kInventory, 23, std::nullopt}, {kInventory, 256, std::nullopt},
        {11, 0, std::nullopt},
    };
    // Container 2, slot 4 goes in two steps: the player's field for inventory slot 20 names kBag2,
    // then that object's field 58 names kInBag. Container 3 stops at the first step, as kLost is
    // not in the store.
    for (const Case& c : cases) EXPECT_EQ(slot_guid(p, c.container, c.slot, o), c.want) << c.container << "/" << c.slot;

    // One-based slots, 0 read as 1; the stack count of the item there, 1 when unset or unknown.
    EXPECT_EQ(slot_guid_count(&p, 2, 5, o), (GuidCount{kInBag, 7}));
    // One-based slot 3 is the slot 2 filled above. kPacked was given no stack count, hence 1.
    EXPECT_EQ(slot_guid_count(&p, kBackpack, 3, o), (GuidCount{kPacked, 1}));
    EXPECT_EQ(slot_guid_count(&p, kInventory, 0, o), slot_guid_count(&p, kInventory, 1, o));
    EXPECT_EQ(slot_guid_count(&p, kInventory, 0, o), (GuidCount{kHelm, 1}));
    // One-based 22 is inventory slot 21. The GUID comes from the player's own fields, so it is
    // known without the object.
    EXPECT_EQ(slot_guid_count(&p, kInventory, 22, o), (GuidCount{kLost, 1})) << "a bag not in the store still counts once";
    EXPECT_EQ(slot_guid_count(&p, kBackpack, 4, o), std::nullopt);
    // Without a player there are no fields to read, and the answer is nothing rather than a count
    // of zero.
    EXPECT_EQ(slot_guid_count(nullptr, kBackpack, 3, o), std::nullopt);
}

// A worn trinket, a bag in bag slot 20 whose own entry is a shard pouch holding 5 shards, 20 shards
// in the backpack, 7 in the bank and 3 in a bank bag, 2 on the keyring.
struct Counted : Carried {
    static constexpr uint64_t kTrinket = 0x4000000000000001, kPouch = 0x4000000000000002,
                              kPouchShards = 0x4000000000000003, kPackShards = 0x4000000000000004,
                              kBankShards = 0x4000000000000005, kBankBag = 0x4000000000000006,
                              kBankBagShards = 0x4000000000000007, kKeyShards = 0x4000000000000008,
                              kLoneShard = 0x4000000000000009;
    static constexpr uint32_t kShard = 6265, kPouchEntry = 21340, kTrinketEntry = 10;

    Counted() {
        item(kTrinket, {{kEntry, kTrinketEntry}});
        // The pouch is the worn bag in slot 20, so its contents are listed with bag byte 20.
        bag(kPouch, kPouchEntry, 200, {{4, kPouchShards}});  // a slot count past what a bag can name
        item(kPouchShards, {{kEntry, kShard}, {kStack, 5}});
        item(kPackShards, {{kEntry, kShard}, {kStack, 20}});
        item(kBankShards, {{kEntry, kShard}, {kStack, 7}});
        // The bank bag shares the pouch's entry, so a count over everything finds two pouches: one
        // worn, one in the bank.
        bag(kBankBag, kPouchEntry, 4, {{0, kBankBagShards}});
        item(kBankBagShards, {{kEntry, kShard}, {kStack, 3}});
        item(kKeyShards, {{kEntry, kShard}, {kStack, 2}});
        // In the store but in no slot, so it adds nothing until a test places it.
        item(kLoneShard, {{kEntry, kShard}});
        at(kInvField, 12, kTrinket);
        at(kInvField, 20, kPouch);
        at(kPackField, 0, kPackShards);
        at(kBankField, 5, kBankShards);
        at(kBankBagField, 1, kBankBag);
        at(kKeyringField, 0, kKeyShards);
    }
};

TEST_F(Counted, CountsAddStacksOverTheScopeOnly) {
    const ObjectFields p = player();
    const auto o = objects();
    struct Case {
        // The five flags are, in order, worn items, worn bags with their contents, the backpack,
        // the bank with its bags, and the keyring, as the single-flag rows show. carried() joins
        // the second and third: 5 + 20 = 25 shards. everywhere() gives 5 + 20 + 7 + 3 + 2 = 37.
        Scope scope;
        uint32_t shards, pouches, trinkets;
    } cases[] = {
        {Scope::carried(), 25, 1, 0},
        {Scope{false, false, true, false, false}, 20, 0, 0},
        {Scope{false, true, false, false, false}, 5, 1, 0},
        {Scope{false, false, false, true, false}, 10, 1, 0} /* bank slots, the bank bag and its contents */,
        {Scope{false, false, false, false, true}, 2, 0, 0},
        {Scope{true, false, false, false, false}, 0, 0, 1},
        {Scope::everywhere(), 37, 2, 1},
        {Scope{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(count_of(p, o, kShard, c.scope), c.shards);
        EXPECT_EQ(count_of(p, o, kPouchEntry, c.scope), c.pouches);
        EXPECT_EQ(count_of(p, o, kTrinketEntry, c.scope), c.trinkets);
    }
    // Matches the carried() scope for all entries at once. The worn trinket is left out
    // altogether, not listed with a zero.
    EXPECT_EQ(carried_counts(p, o), (std::unordered_map<uint32_t, uint32_t>{{kShard, 25}, {kPouchEntry, 1}}));

    // An item whose stack count was never sent counts once.
    at(kPackField, 15, kLoneShard);
    // The shard was already in the store; the new player() snapshot is what brings it in, for 25 +
    // 1.
    EXPECT_EQ(count_of(player(), o, kShard, Scope::carried()), 26u);

    // Stacks a server overstates add up to the largest count, not round past it.
    constexpr uint64_t kHuge = 0x400000000000000a;
    // With the 26 shards already carried the sum is 16 past UINT32_MAX; plain unsigned addition
    // would wrap to 15.
    item(kHuge, {{kEntry, kShard}, {kStack, UINT32_MAX - 10}});
    at(kPackField, 14, kHuge);
    const auto grown = objects();
    EXPECT_EQ(count_of(player(), grown, kShard, Scope::carried()), UINT32_MAX);
    // The map over all entries must stop at the same ceiling as the count of one entry.
    EXPECT_EQ(carried_counts(player(), grown).at(kShard), UINT32_MAX);
}

// The walk goes through worn items, each worn bag followed by its contents, the backpack, bank
// slots, each bank bag followed by its contents, then the keyring. Entries carry wire positions:
// backpack slot 15 is 23 + 15 = 38, bank slot 5 is 39 + 5 = 44, and the second bank bag is 63 + 1
// = 64.
TEST_F(Counted, ListingsFollowTheWalkOrder) {
    at(kPackField, 15, kLoneShard);
    const ObjectFields p = player();
    const auto o = objects();
    EXPECT_EQ(collect_inventory(p, o, Scope::everywhere()),
              (std::vector<CarriedItem>{{255, 12, kTrinket},
                                        {255, 20, kPouch},
                                        {20, 4, kPouchShards},
                                        {255, 23, kPackShards},
                                        {255, 38, kLoneShard},
                                        {255, 44, kBankShards},
                                        {255, 64, kBankBag},
                                        {64, 0, kBankBagShards},
                                        {255, 81, kKeyShards}}));
    // Worn items and keyring alone: the pouch in slot 20 belongs to the bags' flag, not to the
    // worn items.
    EXPECT_EQ(collect_inventory(p, o, Scope{true, false, false, false, true}),
              (std::vector<CarriedItem>{{255, 12, kTrinket}, {255, 81, kKeyShards}}));
}

// Several stacks of one entry may be carried, so the walk order decides which one is used. The
// shards in the pouch win over the larger stack in the backpack.
TEST_F(Counted, FindItemTakesTheFirstCarriedInWalkOrder) {
    const ObjectFields p = player();
    const auto o = objects();
    struct Case {
        uint32_t entry;
        bool equipped_only;
        std::optional<CarriedItem> want;
    } cases[] = {
        {kTrinketEntry, false, CarriedItem{255, 12, kTrinket}},
        {kTrinketEntry, true, CarriedItem{255, 12, kTrinket}},
        {kPouchEntry, false, CarriedItem{255, 20, kPouch}} /* the bag itself before what it holds */,
        {kPouchEntry, true, std::nullopt},
        {kShard, false, CarriedItem{20, 4, kPouchShards}} /* the bags come before the backpack */,
        {kShard, true, std::nullopt},
        {99, false, std::nullopt},
    };
    // With equipped_only the search stops at worn items, so even the worn pouch is not found.
    for (const Case& c : cases) EXPECT_EQ(find_item(p, o, c.entry, c.equipped_only, false), c.want) << c.entry;

    // The bank is never searched; the keyring is.
    Carried::me.clear();
    // The constructor's slots are gone but its objects are still in the store, so the shards can
    // be found just through the slots placed from here on.
    at(kBankField, 5, kBankShards);
    EXPECT_EQ(find_item(player(), o, kShard, false, false), std::nullopt);
    at(kKeyringField, 0, kKeyShards);
    EXPECT_EQ(find_item(player(), o, kShard, false, false), (CarriedItem{255, 81, kKeyShards}));
}

// The last argument of find_item asks for an item that still has charges. Zero is the one value
// that rules an item out.
TEST_F(Carried, NeedsChargesPassesOverAnItemWhoseChargesAreSpent) {
    constexpr uint64_t kSpent = 0x4000000000000001, kFresh = 0x4000000000000002, kUnset = 0x4000000000000003,
                       kSpentBag = 0x4000000000000004;
    constexpr uint32_t kWand = 5000;
    item(kSpent, {{kEntry, kWand}, {kCharges, 0}});
    // Charges can be negative; -3 travels as its unsigned bit pattern and counts as charges left.
    item(kFresh, {{kEntry, kWand}, {kCharges, uint32_t(-3)}});
    item(kUnset, {{kEntry, kWand}});
    at(kPackField, 0, kSpent);
    at(kPackField, 1, kFresh);
    const auto o = objects();
    EXPECT_EQ(find_item(player(), o, kWand, false, true), (CarriedItem{255, 24, kFresh}));
    // Without the demand for charges the spent wand is taken, as it comes first in the backpack.
    EXPECT_EQ(find_item(player(), o, kWand, false, false), (CarriedItem{255, 23, kSpent}));
    // Writes backpack slot 0 again, so kUnset now takes the place of kSpent, ahead of kFresh.
    at(kPackField, 0, kUnset);
    EXPECT_EQ(find_item(player(), o, kWand, false, true), (CarriedItem{255, 23, kUnset})) << "unset charges are not spent";

    // A bag is taken whatever its first spell's charges say.
    Pairs bag_fields{{kEntry, kWand}, {kNumSlots, 4}, {kCharges, 0}};
    // Its slot count makes this object a bag. It is added after `o` was taken, and the search
    // below must find it through that same view.
    item(kSpentBag, bag_fields);
    at(kInvField, 19, kSpentBag);
    // Slot 19 is walked before the backpack, so the bag wins over the wand in backpack slot 0.
    EXPECT_EQ(find_item(player(), o, kWand, false, true), (CarriedItem{255, 19, kSpentBag}));
}

// Whether an item is a key is told by its template's bag family, not by its object, so an item
// whose template is still unknown cannot count as one.
TEST_F(Carried, AKeyAnywhereCountsOnceItsTemplateIsKnown) {
    constexpr uint64_t kKey = 0x4000000000000001, kCloth = 0x4000000000000002;
    constexpr uint32_t kKeyEntry = 7000, kClothEntry = 2589;
    item(kKey, {{kEntry, kKeyEntry}});
    item(kCloth, {{kEntry, kClothEntry}});
    at(kPackField, 0, kCloth);
    at(kBankField, 10, kKey);
    items::Items templates;
    items::ItemInfo cloth;
    cloth.bag_family = 0;
    // The cloth's template is known and has family 0, so the first check fails for lack of the
    // key's template and not for lack of any template.
    templates.insert_template(kClothEntry, cloth);
    const auto o = objects();
    EXPECT_FALSE(has_key(player(), o, templates, nullptr)) << "the key's template has not arrived";
    items::ItemInfo key;
    key.bag_family = 9;
    templates.insert_template(kKeyEntry, key);
    // Unlike find_item, has_key looks into the bank as well.
    EXPECT_TRUE(has_key(player(), o, templates, nullptr)) << "a key in the bank";
    Carried::me.clear();
    at(kPackField, 0, kCloth);
    // The key's object and template are still known, but no slot names the key any more.
    EXPECT_FALSE(has_key(player(), o, templates, nullptr));
}

// Quality picks the colour, and qualities past the table, such as 7 and 200, fall back to the
// white of quality 1.
TEST(ItemLinks, QualityColoursAndTheLinkText) {
    const std::map<uint32_t, std::string_view> colours = {{0, "ff9d9d9d"}, {1, "ffffffff"}, {2, "ff1eff00"},
                                                          {3, "ff0070dd"}, {4, "ffa335ee"}, {5, "ffff8000"},
                                                          {6, "ffe6cc80"}, {7, "ffffffff"}, {200, "ffffffff"}};
    for (const auto& [quality, colour] : colours) EXPECT_EQ(quality_colour(quality), colour) << quality;
    // The link opens with |c and the eight colour digits, carries the entry and three zeros, then
    // the name in brackets, and ends with |r to drop the colour. Note the argument order: name,
    // entry, quality.
    EXPECT_EQ(item_link("Hearthstone", 6948, 1), "|cffffffff|Hitem:6948:0:0:0|h[Hearthstone]|h|r");
    // Here the entry comes first and the name near the end. The third number is signed and must
    // print as -19, not as a large unsigned value.
    EXPECT_EQ(item_link_full(2245, 15, -19, 77, "Helm of Narv", 4), "|cffa335ee|Hitem:2245:15:-19:77|h[Helm of Narv]|h|r");
}

// Results are one-based inventory slot ids, so a bag (type 18) may go to 20 to 23, the wire slots
// 19 to 22.
TEST(EquipSlots, EveryInventoryTypeWithAndWithoutARelicSlot) {
    using S = std::vector<uint8_t>;
    struct Case {
        uint8_t type;
        // The order of the candidates is compared too: type 11 offers 11 before 12. An empty list
        // means the type cannot be worn.
        S plain, relic;  // without and with a relic slot
    } cases[] = {
        {0, {}, {}},           {1, {1}, {1}},         {2, {2}, {2}},           {3, {3}, {3}},
        {4, {4}, {4}},         {5, {5}, {5}},         {6, {6}, {6}},           {7, {7}, {7}},
        {8, {8}, {8}},         {9, {9}, {9}},         {10, {10}, {10}},        {11, {11, 12}, {11, 12}},
        {12, {13, 14}, {13, 14}}, {13, {16, 17}, {16, 17}}, {14, {17}, {17}},  {15, {18}, {}},
        {16, {15}, {15}},      {17, {16}, {16}},      {18, {20, 21, 22, 23}, {20, 21, 22, 23}},
        {19, {19}, {19}},      {20, {5}, {5}},        {21, {16}, {16}},        {22, {17}, {17}},
        {23, {17}, {17}},      {24, {0}, {0}},        {25, {18}, {}},          {26, {18}, {}},
        {27, {}, {}},          {28, {}, {18}},        {29, {}, {}},            {255, {}, {}},
    };
    // A relic slot changes just four types: 15, 25 and 26 fit slot 18 without one, 28 fits it with
    // one. The other types must come out the same both times.
    for (const Case& c : cases) {
        EXPECT_EQ(find_equip_slot(c.type, false), c.plain) << int(c.type);
        EXPECT_EQ(find_equip_slot(c.type, true), c.relic) << int(c.type) << " with a relic slot";
    }
}

}  // namespace
}  // namespace quarnel_app::ui_items
