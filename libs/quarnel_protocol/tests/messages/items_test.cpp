// Item messages and the item template: a table of cases through the dispatch and the decoder.
#include <gtest/gtest.h>

#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// Builds item template bodies from the few parts a case cares about and runs them, with other item
// messages, through run_case. item_query turns an ItemBody into the full wire layout, filling the
// rest with numbers that tell their position, and item_info takes the decoded template back out
// for the checks. The last test skips the dispatch: it reads such a body with the item reader and
// compares the text of the whole record.
struct ItemBody {
    uint32_t inventory_type = 4;
    std::vector<std::pair<uint32_t, int32_t>> stats;             // up to ten pairs, the rest zero
    std::vector<std::array<float, 2>> damages;                  // min, max; school = index
    std::vector<std::array<int32_t, 3>> spells;                 // id, trigger, charges
};
// Writes a full template whatever the lists hold, so the length depends on the texts alone.
// Without the letters of "Blade" and "Sharp" that is 12 + 4 + 80 + 80 + 60 + 4 + 24 + 12 + 120 + 5
// + 56 = 457 bytes.
Bytes item_query(uint32_t entry, const ItemBody& b) {
    auto o = out();
    o.u32(entry).u32(2).u32(7).cstring("Blade").cstring("").cstring("").cstring("");
    // Twenty words in a row; each holds 100 plus its index except the sixth, the inventory type. A
    // misplaced field thus names its own offset: buy_price must be 103 and container_slots 119.
    for (int i = 0; i < 20; ++i) o.u32(i == 5 ? b.inventory_type : uint32_t(100 + i));
    for (size_t i = 0; i < 10; ++i) {
        // Pairs past the tenth are ignored and missing ones are sent as zeros, because the wire
        // form has a fixed ten.
        auto [t, v] = i < b.stats.size() ? b.stats[i] : std::pair<uint32_t, int32_t>{0, 0};
        // The cast keeps the bits, so -2 goes out as 0xFFFFFFFE and has to come back signed.
        o.u32(t).u32(uint32_t(v));
    }
    for (size_t i = 0; i < 5; ++i) {
        auto d = i < b.damages.size() ? b.damages[i] : std::array<float, 2>{0, 0};
        // The school sent is the index plus one, also for unused entries; those are empty in their
        // amounts but not in their school.
        o.f32(d[0]).f32(d[1]).u32(uint32_t(i + 1));
    }
    o.u32(50);
    for (int i = 0; i < 6; ++i) o.u32(uint32_t(i));
    o.u32(2600).u32(0).f32(0);
    for (size_t i = 0; i < 5; ++i) {
        auto s = i < b.spells.size() ? b.spells[i] : std::array<int32_t, 3>{0, 0, 0};
        // The caller sets id, trigger and charges; the cooldown of 1000 and the three-word tail's
        // two zeros are the same for all five entries.
        o.u32(uint32_t(s[0])).u32(uint32_t(s[1])).u32(uint32_t(s[2])).u32(1000).u32(0).u32(0);
    }
    o.u32(1).cstring("Sharp");
    // Counts 0 to 13 over the last fourteen words, from page_text to bag_family.
    for (int i = 0; i < 14; ++i) o.u32(uint32_t(i));
    return o.bytes;
}
// Returns the template of a query response. EXPECT_TRUE notes a missing one but lets the caller
// run on, so there must be something to return.
const items::ItemInfo& item_info(const ServerPacket& p) {
    // Static because the function returns a reference, which has to outlive the call.
    static const items::ItemInfo none;
    auto& r = rec<items::ItemQueryResponse>(p);
    EXPECT_TRUE(r.info);
    return r.info ? *r.info : none;
}

class ItemsFamily : public testing::TestWithParam<Case> {};
TEST_P(ItemsFamily, Reads) { run_case(GetParam()); }

// Sizes in names add up from the fields: an item push is 8 + 3 × 4 + 1 + 5 × 4 = 41 bytes, and the
// bad row is one short. Inventory failure code 1 has an extra word, giving 22 bytes against 18 for
// code 3; code 0 is a single byte and is parsed but yields no event.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemsFamily,
    testing::Values(
        ok("template_shortest_is_457_bytes", 0x058, item_query(5, {}), PK::ItemQuerySingleResponse, EK::ItemTemplate,
           [](const ServerPacket& p) {
               auto& i = item_info(p);
               EXPECT_EQ(i.name, "Blade");
               EXPECT_EQ(i.description, "Sharp");
               // The last word of the body, so a slip anywhere before it would show here.
               EXPECT_EQ(i.bag_family, 13u);
               EXPECT_TRUE(i.stats.empty());
               EXPECT_FALSE(i.use_spell);
               EXPECT_EQ(item_query(5, {}).size(), 457u + 10);  // with "Blade" and "Sharp"
           }),
        ok("template_not_found", 0x058, out().u32(0x80000005).u32(1).bytes, PK::ItemQuerySingleResponse,
           EK::ItemTemplate,
           [](const ServerPacket& p) {
               // The top bit of 0x80000005 marks an unknown item and is taken off the entry,
               // leaving 5.
               EXPECT_EQ(rec<items::ItemQueryResponse>(p).entry, 5u);
               EXPECT_FALSE(rec<items::ItemQueryResponse>(p).info);
           },
           4, false),
        ok("template_stats_and_first_damage", 0x058, item_query(5, {4, {{0, 3}, {0, 0}, {7, -2}}, {{2.0f, 0.0f}, {1.0f, 5.0f}}, {}}),
           PK::ItemQuerySingleResponse, EK::ItemTemplate,
           [](const ServerPacket& p) {
               auto& i = item_info(p);
               // A pair is dropped when both halves are zero: {0, 3} stays although its type is 0.
               EXPECT_EQ(i.stats, (std::vector<std::pair<uint32_t, int32_t>>{{0, 3}, {7, -2}}));
               ASSERT_EQ(i.damages.size(), 1u);
               // The first entry has a maximum of 0 and is left out of the list, so the second one
               // moves to the front.
               EXPECT_EQ(i.damages[0].max, 5.0f);
               // Comes from the first wire entry, not from the first kept one, which would give
               // 1.0.
               EXPECT_EQ(i.dmg_min, 2.0f);
               EXPECT_EQ(i.dmg_type, 1u);
           }),
        ok("template_spell_gaps_and_use_spell", 0x058, item_query(5, {4, {}, {}, {{0, 0, 9}, {10, 1, 0}, {11, 0, -1}, {12, 0, 0}}}),
           PK::ItemQuerySingleResponse, EK::ItemTemplate,
           [](const ServerPacket& p) {
               auto& i = item_info(p);
               // Four entries are sent, and the one with spell id 0 is dropped.
               ASSERT_EQ(i.spells.size(), 3u);
               // The index is the wire position, which the gap does not change.
               EXPECT_EQ(i.spells[0].index, 1);
               // Taken from wire entry 0 even though that entry is not in the list.
               EXPECT_EQ(i.spell_charges_0, 9);
               // Spell 10 has trigger 1 and is passed over; 11 is the first with trigger 0 and
               // wins over 12.
               EXPECT_EQ(i.use_spell->spell_id, 11u);
               // Again a wire position: spell 11 is second in the list but third on the wire.
               EXPECT_EQ(i.use_spell_index(), 2);
               EXPECT_TRUE(i.is_consumable());
           }),
        ok("template_thrown_is_consumable", 0x058, item_query(5, {25, {}, {}, {}}), PK::ItemQuerySingleResponse,
           EK::ItemTemplate, [](const ServerPacket& p) { EXPECT_TRUE(item_info(p).is_consumable()); }),
        ok("template_zero_charges_not_consumable", 0x058, item_query(5, {4, {}, {}, {{11, 0, 0}}}),
           PK::ItemQuerySingleResponse, EK::ItemTemplate,
           [](const ServerPacket& p) { EXPECT_FALSE(item_info(p).is_consumable()); }),
        ok("inventory_success_gives_no_event", 0x112, out().u8(0).bytes, PK::InventoryChangeFailure, std::nullopt),
        ok("inventory_level_22_bytes", 0x112, out().u8(1).u32(40).u64(7).u64(8).u8(0).bytes, PK::InventoryChangeFailure,
           EK::InventoryFailure,
           [](const ServerPacket& p) {
               EXPECT_EQ(rec<items::InventoryChangeFailure>(p).required_level, 40u);
               EXPECT_EQ(rec<items::InventoryChangeFailure>(p).item, 7u);
           }),
        ok("inventory_other_18_bytes", 0x112, out().u8(3).u64(7).u64(8).u8(0).bytes, PK::InventoryChangeFailure,
           EK::InventoryFailure),
        ok("inspect_gives_no_event", 0x115, out().u64(1).bytes, PK::Inspect, std::nullopt),
        bad("push_result_40_bytes", 0x166, Bytes(40, 0)),
        ok("push_result_41_bytes", 0x166, out().u64(1).u32(0).u32(1).u32(7).u8(255).u32(3).u32(4).u32(5).u32(6).u32(2).bytes,
           PK::ItemPushResult, EK::ItemPushResult,
           [](const ServerPacket& p) {
               auto& r = rec<items::ItemPushResult>(p);
               EXPECT_FALSE(r.from_creature);
               EXPECT_TRUE(r.created);
               // The flag is a whole word, and 7 counts as true like any value but zero would.
               EXPECT_TRUE(r.show_in_chat);
               EXPECT_EQ(r.count, 2u);
           }),
        ok("item_time", 0x1EA, out().u64(1).u32(2).bytes, PK::ItemTimeUpdate, EK::ItemTime),
        ok("enchant_time", 0x1EB, out().u64(1).u32(2).u32(3).u32(9).bytes, PK::ItemEnchantTimeUpdate,
           EK::ItemEnchantTime, {}, 4, false)),
    case_name);

// The debug form names every field in declaration order, lists and the optional use spell in
// their own forms, whole floats with ".0" and texts quoted and escaped.
TEST(ItemInfoDebugForm, WritesTheWholeRecord) {
    // The inventory type is not named here and keeps its default of 4, which the expected text
    // shows.
    auto body = item_query(5, {.stats = {{3, 5}}, .damages = {{1.5f, 10}}, .spells = {{133, 0, -1}}});
    wire::ReadCursor c(body);
    auto r = items::read_item_query_response(c);
    ASSERT_TRUE(r && r->info);
    EXPECT_EQ(items::debug_form(r->info),
              "Some(ItemInfo { class: 2, subclass: 7, name: \"Blade\", display_info_id: 100, quality: 101, flags: 102, "
              "buy_price: 103, sell_price: 104, inventory_type: 4, allowable_class: 106, allowable_race: 107, "
              "item_level: 108, required_level: 109, required_skill: 110, required_skill_rank: 111, "
              "required_spell: 112, required_honor_rank: 113, required_city_rank: 114, required_rep_faction: 115, "
              "required_rep_rank: 116, max_count: 117, stackable: 118, container_slots: 119, stats: [(3, 5)], "
              "damages: [ItemDamage { min: 1.5, max: 10.0, school: 1 }], dmg_min: 1.5, dmg_max: 10.0, dmg_type: 1, "
              "armor: 50, resistances: [0, 1, 2, 3, 4, 5], delay_ms: 2600, ammo_type: 0, ranged_mod_range: 0.0, "
              "spells: [ItemSpellEntry { index: 0, spell_id: 133, trigger: 0, charges: -1, cooldown_ms: 1000, "
              "category: 0, category_cooldown_ms: 0 }], spell_charges_0: -1, use_spell: Some(ItemUseSpell { "
              "spell_id: 133, cooldown_ms: 1000, category: 0, category_cooldown_ms: 0 }), bonding: 1, "
              "description: \"Sharp\", page_text: 0, language_id: 1, page_material: 2, start_quest: 3, lock_id: 4, "
              "material: 5, sheath: 6, random_property: 7, block: 8, item_set: 9, max_durability: 10, area: 11, "
              "map: 12, bag_family: 13 })");

    items::ItemInfo quoted;
    // The quotes and the line break must come out as backslash sequences, hence the doubled
    // escapes in the expected text below.
    quoted.name = "Say \"hi\"\n";
    const std::string form = items::debug_form(quoted);
    EXPECT_NE(form.find("name: \"Say \\\"hi\\\"\\n\", "), std::string::npos) << form;
    EXPECT_NE(form.find("stats: [], damages: [], "), std::string::npos) << form;
    EXPECT_NE(form.find("use_spell: None, "), std::string::npos) << form;
    EXPECT_EQ(items::debug_form(std::optional<items::ItemInfo>{}), "None");
}

}  // namespace
}  // namespace quarnel_protocol::messages
