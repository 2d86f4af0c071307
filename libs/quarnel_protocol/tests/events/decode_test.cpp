// The decoder's object events, the kinds' names and order, the typed field accessors and the frame
// preview of the reader.
#include <gtest/gtest.h>

#include <bit>

#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_formats/data_names.hpp"
#include "quarnel_protocol/messages/addons.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "quarnel_protocol/world/movement.hpp"
#include "quarnel_protocol/world/reader.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_protocol::events {
namespace {

namespace fx = quarnel_fixtures::world;
using fx::Bytes;
using K = SessionEventKind;
using messages::update_object::fields::ObjectFields;

// Runs a body through the same parse and decode steps for each test. EXPECT_TRUE records a failure
// but doesn't stop the function, so the early return keeps a failed result from being
// dereferenced.
std::vector<SessionEvent> decode_body(uint16_t opcode, const Bytes& body) {
    auto p = messages::parse::parse_server(opcode, body);
    EXPECT_TRUE(p) << (p ? "" : p.error().text);
    if (!p) return {};
    return decode::decode(std::move(*p));
}

// Update fields are 32-bit words, so a float has to go in as its bit pattern, not as a converted
// integer.
uint32_t f32_bits(float f) { return std::bit_cast<uint32_t>(f); }

// Ten blocks go in and seven events come out. The empty values block, the near list and the unit
// without a position produce nothing, and the rest keep their wire order.
TEST(Decode, ObjectBlocks) {
    fx::MovementPart none;
    fx::MovementPart pos;
    pos.update_flags = 0x40;
    pos.living.x = 8;
    auto events = decode_body(0x0A9, fx::UpdateObject{}
                                         .raw_block(fx::Out{}.u8(0).packed_guid(1).raw(fx::field_block({}, 2)).bytes)
                                         .near({5})
                                         .out_of_range({})
                                         .create(2, 3, none, {{22, 1}})                    // unit, no position
                                         .create(3, 1, none, {{14, 1}})                    // item
                                         .create(4, 2, none, {})                           // container
                                         .create(5, 3, pos, {{4, f32_bits(-1)}, {131, 0}})  // scale, display
                                         .create(6, 7, pos, {})                            // corpse
                                         .create(7, 5, pos, {{15, f32_bits(1)}, {16, f32_bits(2)}, {17, f32_bits(3)}})
                                         .create(8, 3, pos, {{4, f32_bits(2.5f)}, {131, 77}})
                                         .body());
    std::vector<K> kinds;
    for (auto& e : events) kinds.push_back(e.kind());
    // An assertion and not an expectation, because the lines below index into events and need all
    // seven.
    ASSERT_EQ(kinds, (std::vector<K>{K::ObjectsRemoved, K::ItemCreate, K::ItemCreate, K::ObjectCreate, K::ObjectCreate,
                                     K::ObjectCreate, K::ObjectCreate}));
    // An out-of-range block with no GUIDs still produces its event.
    EXPECT_TRUE(events[0].get<ObjectsRemoved>()->guids.empty());
    EXPECT_FALSE(events[1].get<ItemCreate>()->is_container);
    EXPECT_TRUE(events[2].get<ItemCreate>()->is_container);
    const auto* unit = events[3].get<ObjectCreate>();
    // The scale of -1 sent for this unit is replaced by 1, while the 2.5 of the last unit is kept.
    // In the same way a display id of 0 counts as none and 77 is kept.
    EXPECT_EQ(unit->scale, 1.0f);
    EXPECT_FALSE(unit->display_id);
    EXPECT_FALSE(events[4].get<ObjectCreate>()->display_id);  // corpse of block_len 38 without field 12
    const auto* go = events[5].get<ObjectCreate>();
    EXPECT_EQ(go->kind, EntityKind::GameObject);
    // A game object takes its position from fields 15 to 17, not from the movement part, where x
    // is 8.
    EXPECT_EQ(go->position, (messages::Vector3d{1, 2, 3}));
    EXPECT_EQ(go->orientation, 0.0f);
    EXPECT_EQ(events[6].get<ObjectCreate>()->scale, 2.5f);
    EXPECT_EQ(events[6].get<ObjectCreate>()->display_id, 77u);
}

TEST(Decode, MessagesAndKinds) {
    auto speed = decode_body(0x0CD, fx::Out{}.packed_guid(9).raw(fx::movement_info({})).f32(7).bytes);
    // One speed message yields two events, the move first and then the new speed.
    ASSERT_EQ(speed.size(), 2u);
    EXPECT_EQ(speed[0].kind(), K::UnitMove);
    EXPECT_EQ(speed[0].get<UnitMove>()->relay_kind, 2);
    EXPECT_EQ(speed[1].get<SpeedChanged>()->speed, 7.0f);
    auto failed = decode_body(0x197, fx::Out{}.u32(3).bytes);
    // Opcodes 0x197 and 0x196 have the same body here, so the timer flag can come only from the
    // opcode.
    EXPECT_TRUE(failed[0].get<QuestFailed>()->timer);
    EXPECT_FALSE(decode_body(0x196, fx::Out{}.u32(3).bytes)[0].get<QuestFailed>()->timer);
    EXPECT_TRUE(decode_body(0x1EE, fx::auth_response(0x0C)).empty());
    EXPECT_TRUE(decode_body(0x03A, Bytes{1}).empty());
    auto dropped = decode_body(0x2E6, Bytes{1});
    EXPECT_EQ(dropped[0].get<PacketDropped>()->opcode, 0x2E6);
    // The body did parse, as decode_body also expects, so the drop is not reported as a parse
    // failure.
    EXPECT_FALSE(dropped[0].get<PacketDropped>()->parse_failed);
    auto creature = decode_body(0x061, fx::Out{}.u32(3).cstring("Wolf").cstring("").cstring("").cstring("").cstring("").raw(Bytes(30, 0)).bytes);
    EXPECT_EQ(creature[0].get<CreatureName>()->name, "Wolf");
    // An empty subname on the wire becomes an absent one.
    EXPECT_FALSE(creature[0].get<CreatureName>()->subname);

    EXPECT_EQ(to_string(K::ObjectCreate), "ObjectCreate");
    EXPECT_EQ(uint16_t(K::ObjectCreate), 12);
    EXPECT_EQ(to_string(K::WorldStates), "WorldStates");
    SessionEventKindIter it;
    EXPECT_EQ(it.remaining(), 275u);
    EXPECT_EQ(it.next_back(), K::WorldStates);
    EXPECT_EQ(it.next(), K::LoginStage);
    EXPECT_EQ(it.nth(11), K::ObjectCreate);
    // next_back took 1, next took 1 and nth(11) took 12, skipping 11 and returning the twelfth: 14
    // in all. Since next had used up value 0, nth lands on 12, the value of ObjectCreate.
    EXPECT_EQ(it.remaining(), 275u - 14);
    while (it.next()) {
    }
    // Draining from the front leaves nothing for the back either, so no kind is handed out twice.
    EXPECT_FALSE(it.next_back());
}

TEST(FieldAccessors, RulesForFieldsNeverSent) {
    ObjectFields player = ObjectFields::from_pairs({{22, 50}});
    player.block_len = 1282;
    // A field that was never sent reads as 0 once block_len shows that the layout includes it;
    // without a block_len the same field has no value.
    EXPECT_EQ(player.unit_level(), 0u);
    EXPECT_EQ(ObjectFields::from_pairs({{22, 50}}).unit_level(), std::nullopt);
    EXPECT_EQ(player.unit_flags(), 0u);
    // 1.5 is the fallback when the layout is unknown. With a block_len of 188 the unsent field is
    // a real zero, so the fallback no longer applies.
    EXPECT_EQ(ObjectFields{}.unit_combat_reach(), 1.5f);
    ObjectFields unit;
    unit.block_len = 188;
    EXPECT_EQ(unit.unit_combat_reach(), 0.0f);
    EXPECT_EQ(ObjectFields{}.object_type(), 255);
    // The type comes from the bits of field 2: 0x19 sets bits 0, 3 and 4 and gives 4 (Player),
    // while 0x09 lacks bit 4 and gives 3 (Unit). Without the field the answer is 255.
    EXPECT_EQ(ObjectFields::from_pairs({{2, 0x19}}).object_type(), 4);
    EXPECT_EQ(ObjectFields::from_pairs({{2, 0x09}}).object_type(), 3);
    EXPECT_EQ(ObjectFields::from_pairs({{2, 0x41}}).object_type(), 0);
    // Field 28 alone is enough to report death; a nonzero field 22 reverses it.
    EXPECT_TRUE(ObjectFields::from_pairs({{28, 100}}).unit_is_dead());
    EXPECT_FALSE(ObjectFields::from_pairs({{28, 100}, {22, 50}}).unit_is_dead());
    // A GUID spans two words, low word first, so 1 in field 7 means 1 << 32. With the low word
    // missing there is no value, even though the high word was sent.
    EXPECT_EQ(ObjectFields::from_pairs({{6, 0}, {7, 1}}).unit_charm(), 0x100000000u);
    EXPECT_EQ(ObjectFields::from_pairs({{7, 1}}).unit_charm(), std::nullopt);
    EXPECT_EQ(ObjectFields::from_pairs({{50, 0}, {51, 0}}).container_slot(0), 0u);
    EXPECT_EQ(ObjectFields::from_pairs({{50, 0}, {51, 0}}).container_slot(36), std::nullopt);
    const auto owner = ObjectFields::from_pairs({{10, 0}, {12, 7}, {14, 9}});
    // The zero in field 10 is passed over, and the argument decides whether field 14 or field 12
    // wins. Their high words were not sent and count as zero.
    EXPECT_EQ(owner.unit_owner(false), 9u);
    EXPECT_EQ(owner.unit_owner(true), 7u);
}

TEST(FieldAccessors, SlotsAurasSkillsAndQuests) {
    auto f = ObjectFields::from_pairs({{95, 0x60}, {48, 49}, {101, 0}, {113, 0}});
    // Slot 1 takes its spell from field 48 and its flags from the second nibble of field 95, which
    // is 6. The stack byte holds 0 and reads as 1.
    EXPECT_EQ(f.unit_aura(1), (messages::update_object::fields::UnitAuraSlot{49, 1, 6, 0, 1}));
    EXPECT_FALSE(f.unit_aura(0));
    // A spell id alone doesn't make an aura: with a flag nibble of 1 the slot counts as empty.
    EXPECT_FALSE(ObjectFields::from_pairs({{95, 0x1}, {47, 3}}).unit_aura(0));
    // The stored stack is one less than the count, but 0xFF gives 255 and doesn't wrap to 0.
    EXPECT_EQ(ObjectFields::from_pairs({{95, 0x600000}, {52, 9}, {114, 0xFF00}}).unit_aura(5)->stack_count, 255);
    EXPECT_EQ(f.unit_auras().size(), 1u);

    auto q = ObjectFields::from_pairs({{198, 1}, {199, 0x05041083}}).player_quest_log(0);
    ASSERT_TRUE(q);
    // The low 24 bits, 0x041083, hold four 6-bit counters from the bottom up: 3, 2, 1, 1. The top
    // byte, 5, is the state.
    EXPECT_EQ(q->counters, (std::array<uint8_t, 4>{3, 2, 1, 1}));
    EXPECT_EQ(q->state, 5);
    auto s = ObjectFields::from_pairs({{718, 0x00020064}, {719, 0x012C0096}, {720, 0x00050003}}).player_skill(0);
    // Each word holds two 16-bit halves, low half first: 0x00020064 gives 100 and 2, and
    // 0x012C0096 gives 150 and 300.
    EXPECT_EQ(s, (messages::update_object::fields::PlayerSkillSlot{100, 2, 150, 300, 3, 5}));

    // The divisor depends on the power: 2000 shows as 200 for power 1 but as 2 for power 4.
    EXPECT_EQ(ObjectFields::from_pairs({{24, 2000}}).unit_shown_power(1), 200u);
    EXPECT_EQ(ObjectFields::from_pairs({{24, 2000}, {143, 0x20}}).unit_shown_power(1), 0u);
    EXPECT_EQ(ObjectFields::from_pairs({{24, 2000}}).unit_shown_power(5), std::nullopt);
    EXPECT_EQ(ObjectFields::from_pairs({{33, 2000}}).unit_shown_max_power(4), 2u);

    auto rot = ObjectFields::from_pairs({{11, f32_bits(0.5f)}}).gameobject_rotation();
    // One sent component is enough; the others are filled with zero.
    EXPECT_EQ(rot, (messages::update_object::fields::Quad{0, 0.5f, 0, 0}));
    ObjectFields go;
    go.block_len = 26;
    // Rotation needs at least one sent field, whereas position is content with a layout that
    // reaches it: 26 words do, 17 don't.
    EXPECT_FALSE(go.gameobject_rotation());
    EXPECT_EQ(go.gameobject_position(), (messages::update_object::fields::Quad{0, 0, 0, 0}));
    go.block_len = 17;
    EXPECT_FALSE(go.gameobject_position());

    // a corpse item slot is field 13 + s whatever s is: slot 19 reads the field after the 19 slots
    auto corpse = ObjectFields::from_pairs({{13, 0x01000010}, {32, 0x03020100}, {14, 0x05000000}});
    // The low 24 bits are the display id and the top byte is the second value, so 0x01000010
    // splits into 0x10 and 1.
    EXPECT_EQ(corpse.corpse_item(0), (std::pair<uint32_t, uint8_t>{0x10, 1}));
    EXPECT_FALSE(corpse.corpse_item(1)) << "a display id of 0 is no item";
    EXPECT_EQ(corpse.corpse_item(19), (std::pair<uint32_t, uint8_t>{0x020100, 3}));
    EXPECT_FALSE(corpse.corpse_item(255)) << "not sent";
}

TEST(Reader, HexPreview) {
    using world::reader::hex_preview;
    EXPECT_EQ(hex_preview(Bytes{1, 2, 3}, 64), "01 02 03");
    const Bytes b64(64, 0xAB);
    EXPECT_EQ(hex_preview(b64, 64).size(), 64u * 3 - 1);
    const std::string long_one = hex_preview(Bytes(70, 0xAB), 64);
    // 64 bytes take 191 characters with their separators; a space and the three-byte ellipsis
    // bring that to 195.
    EXPECT_EQ(long_one.size(), 64u * 3 + 3);
    EXPECT_EQ(long_one.substr(long_one.size() - 4), " \u2026");
    // With no bytes shown the ellipsis has no space before it, and empty input gets no ellipsis
    // because nothing was cut.
    EXPECT_EQ(hex_preview(Bytes{1}, 0), "\u2026");
    EXPECT_EQ(hex_preview(Bytes{}, 0), "");
}

TEST(Addons, HiddenFromReplyAndTheTail) {
    using namespace messages::addons;
    // The two bytes of 2 yield a name each and the 0 between them yields none.
    EXPECT_EQ(hidden_from_reply(Bytes{2, 0, 2}, builtin_addons()),
              (std::vector<std::string>{quarnel_formats::data_names::stock_addon("AuctionUI"),
                                        quarnel_formats::data_names::stock_addon("BindingUI")}));
    EXPECT_TRUE(hidden_from_reply(Bytes{2}, {}).empty());
    EXPECT_EQ(addon_block(builtin_addons()).size(), 0x156u);
    const auto tail = addon_tail(builtin_addons());
    // The tail opens with the block's size, 0x156, as a little-endian 32-bit number.
    EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 4), (Bytes{0x56, 0x01, 0, 0}));
}

TEST(ClientClock, UptimeSourceIsInjectable) {
    using namespace world::movement;
    set_uptime_source([] { return 123456u; });
    EXPECT_EQ(client_uptime_ms(), 123456u);
    // The source outlives this test, so it is reset; otherwise later callers would keep getting
    // 123456.
    set_uptime_source(nullptr);
    const uint32_t a = client_uptime_ms();
    // Two readings may fall in the same millisecond, so equality has to pass.
    EXPECT_GE(client_uptime_ms(), a);
}

}  // namespace
}  // namespace quarnel_protocol::events
