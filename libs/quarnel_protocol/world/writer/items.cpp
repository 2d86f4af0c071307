// The writer's item, name, quest, trade, combat, gossip, social and spell messages.
#include "quarnel_protocol/messages/client.hpp"
#include "quarnel_protocol/messages/item_requests.hpp"
#include "quarnel_protocol/world/client_opcodes.hpp"
#include "quarnel_protocol/world/writer.hpp"

namespace quarnel_protocol::world::writer {

using namespace opcodes;
namespace m = messages;

namespace {
// Turns a braced list into a typed array so that wrap_item and the trade-slot messages can build a
// short body inside the send call. A bare braced list has no type of its own, so N has to be
// spelled out. N must equal the number of values: more would not compile, but fewer would compile
// and leave zero bytes at the end, so bytes<4>({a, b}) gives a, b, 0, 0.
template <size_t N>
std::array<uint8_t, N> bytes(std::array<uint8_t, N> b) {
    return b;
}
}  // namespace

// The source pair comes before the destination pair here, while swap_item takes them the other way
// round. All the arguments are uint8_t, so the compiler accepts a mixed-up call.
Result<void> WorldWriter::split_item(uint8_t source_bag, uint8_t source_slot, uint8_t destination_bag,
                                     uint8_t destination_slot, uint8_t count) {
    return send(CMSG_SPLIT_ITEM, m::items::split_item(source_bag, source_slot, destination_bag, destination_slot, count));
}
// The count is a single byte, so it tops out at 255. A wider value that is implicitly converted at
// the call wraps, for example 300 arrives as 44.
Result<void> WorldWriter::destroy_item(uint8_t bag, uint8_t slot, uint8_t count) {
    return send(CMSG_DESTROYITEM, m::items::destroy_item(bag, slot, count));
}
// Names a destination bag but no slot within it, unlike split_item and swap_item.
Result<void> WorldWriter::auto_store_bag_item(uint8_t source_bag, uint8_t source_slot, uint8_t destination_bag) {
    return send(CMSG_AUTOSTORE_BAG_ITEM, m::items::auto_store_bag_item(source_bag, source_slot, destination_bag));
}
Result<void> WorldWriter::set_ammo(uint32_t entry) { return send_u32(CMSG_SET_AMMO, entry); }
Result<void> WorldWriter::use_item(uint8_t bag, uint8_t slot, uint8_t spell_index, const UseItemTarget& target) {
    return send(CMSG_USE_ITEM, m::items::use_item(bag, slot, spell_index, target));
}
// Destination first, then source, the reverse of split_item. Keep this order in step with the
// builder's, since a swap of the pairs would still compile.
Result<void> WorldWriter::swap_item(uint8_t destination_bag, uint8_t destination_slot, uint8_t source_bag,
                                    uint8_t source_slot) {
    return send(CMSG_SWAP_ITEM, m::items::swap_item(destination_bag, destination_slot, source_bag, source_slot));
}
// The body is these four bytes in this order, gift position and then item position, with no
// separate builder to define the layout.
Result<void> WorldWriter::wrap_item(uint8_t gift_bag, uint8_t gift_slot, uint8_t item_bag, uint8_t item_slot) {
    return send(CMSG_WRAP_ITEM, bytes<4>({gift_bag, gift_slot, item_bag, item_slot}));
}
// The 12 is 4 bytes of pet number plus 8 bytes of id. The number goes first here, whereas
// stable_swap_pet writes its 8-byte id before the number.
Result<void> WorldWriter::pet_name_query(uint32_t pet_number, uint64_t pet) {
    return send(CMSG_PET_NAME_QUERY, messages::body::Body(12).u32(pet_number).u64(pet).take());
}

// The 9 is the 8-byte sharer id plus the one-byte result, and should change along with the fields.
Result<void> WorldWriter::quest_push_result(uint64_t sharer, uint8_t result) {
    return send(MSG_QUEST_PUSH_RESULT, messages::body::Body(9).u64(sharer).u8(result).take());
}
Result<void> WorldWriter::push_quest_to_party(uint32_t quest_id) { return send_u32(CMSG_PUSHQUESTTOPARTY, quest_id); }
Result<void> WorldWriter::quest_confirm_accept(uint32_t quest_id) {
    return send_u32(CMSG_QUEST_CONFIRM_ACCEPT, quest_id);
}

Result<void> WorldWriter::busy_trade() { return send_empty(CMSG_BUSY_TRADE); }
Result<void> WorldWriter::begin_trade() { return send_empty(CMSG_BEGIN_TRADE); }
// Unlike the other trade calls without arguments, this one has a body, made by its builder. It
// can't be folded into send_empty with its neighbours.
Result<void> WorldWriter::accept_trade() { return send(CMSG_ACCEPT_TRADE, m::trade::accept_trade()); }
Result<void> WorldWriter::cancel_trade() { return send_empty(CMSG_CANCEL_TRADE); }
Result<void> WorldWriter::ignore_trade() { return send_empty(CMSG_IGNORE_TRADE); }
Result<void> WorldWriter::initiate_trade(uint64_t player) { return send_guid(CMSG_INITIATE_TRADE, player); }
Result<void> WorldWriter::set_trade_gold(uint32_t copper) { return send_u32(CMSG_SET_TRADE_GOLD, copper); }
// The trade window slot comes first, followed by the bag and slot of the item being offered. All
// three are single bytes, so only the order tells them apart.
Result<void> WorldWriter::set_trade_item(uint8_t trade_slot, uint8_t bag, uint8_t slot) {
    return send(CMSG_SET_TRADE_ITEM, bytes<3>({trade_slot, bag, slot}));
}
Result<void> WorldWriter::unaccept_trade() { return send_empty(CMSG_UNACCEPT_TRADE); }
// Sends one byte. Using send_u32 for the slot would widen it to a four-byte value and change the
// body.
Result<void> WorldWriter::clear_trade_item(uint8_t trade_slot) {
    return send(CMSG_CLEAR_TRADE_ITEM, bytes<1>({trade_slot}));
}

Result<void> WorldWriter::attack_stop() { return send_empty(CMSG_ATTACKSTOP); }
Result<void> WorldWriter::cancel_auto_repeat() { return send_empty(CMSG_CANCEL_AUTO_REPEAT_SPELL); }
Result<void> WorldWriter::binder_activate(uint64_t binder) { return send_guid(CMSG_BINDER_ACTIVATE, binder); }
Result<void> WorldWriter::gossip_hello(uint64_t npc) { return send_guid(CMSG_GOSSIP_HELLO, npc); }
// The text id precedes the npc id, although gossip_select_option starts with the npc.
Result<void> WorldWriter::npc_text_query(uint32_t text_id, uint64_t npc) {
    return send(CMSG_NPC_TEXT_QUERY, m::gossip::npc_text_query(text_id, npc));
}
// An absent code and an empty one are different values, and both reach the builder unchanged.
// Callers should pass nullopt when there is no code, not an empty string.
Result<void> WorldWriter::gossip_select_option(uint64_t npc, uint32_t option, std::optional<std::string_view> code) {
    return send_built(CMSG_GOSSIP_SELECT_OPTION, m::gossip::gossip_select_option(npc, option, code));
}
Result<void> WorldWriter::unlearn_skill(uint32_t skill_line) { return send_u32(CMSG_UNLEARN_SKILL, skill_line); }

// Friends and ignores are added by name but removed by 64-bit id, so a caller needs the player's
// id before it can undo an add.
Result<void> WorldWriter::add_friend(std::string_view name) {
    return send_built(CMSG_ADD_FRIEND, m::social::cstring_body(name));
}
Result<void> WorldWriter::add_ignore(std::string_view name) {
    return send_built(CMSG_ADD_IGNORE, m::social::cstring_body(name));
}
Result<void> WorldWriter::del_friend(uint64_t player) { return send_guid(CMSG_DEL_FRIEND, player); }
Result<void> WorldWriter::del_ignore(uint64_t player) { return send_guid(CMSG_DEL_IGNORE, player); }
Result<void> WorldWriter::friend_list() { return send_empty(CMSG_FRIEND_LIST); }
// The array type fixes the number of slots at three, so a caller with fewer choices still has to
// supply a value for each one.
Result<void> WorldWriter::set_looking_for_group(const std::array<uint32_t, 3>& slots, std::string_view comment) {
    return send_built(CMSG_SET_LOOKING_FOR_GROUP, m::social::set_looking_for_group(slots, comment));
}
Result<void> WorldWriter::who(const WhoRequest& request) { return send_built(CMSG_WHO, m::social::who(request)); }

Result<void> WorldWriter::cancel_aura(uint32_t spell_id) { return send_u32(CMSG_CANCEL_AURA, spell_id); }
Result<void> WorldWriter::cancel_cast(uint32_t spell_id) { return send_u32(CMSG_CANCEL_CAST, spell_id); }
// This method, cast_spell_corpse and cast_spell_at_source share one opcode. They differ only in
// the target part that their builders write after being given the spell id.
Result<void> WorldWriter::cast_spell_item(uint32_t spell_id, uint64_t item) {
    return send(CMSG_CAST_SPELL, m::spells::cast_spell_item(spell_id, item));
}
// The kind travels with the corpse id to the builder, because the id alone does not say which sort
// of corpse target is meant.
Result<void> WorldWriter::cast_spell_corpse(uint32_t spell_id, CorpseTarget kind, uint64_t corpse) {
    return send(CMSG_CAST_SPELL, m::spells::cast_spell_corpse(spell_id, kind, corpse));
}
Result<void> WorldWriter::cancel_channelling(uint32_t spell_id) { return send_u32(CMSG_CANCEL_CHANNELLING, spell_id); }
Result<void> WorldWriter::cast_spell_at_source(uint32_t spell_id, const Vector3d& point) {
    return send(CMSG_CAST_SPELL, m::spells::cast_spell_at_source(spell_id, point));
}

}  // namespace quarnel_protocol::world::writer
