/*
 * Turns each client request into an opcode and a body and hands both to the virtual send, so the
 * holder decides how the frame is written. Single-field bodies go through send_guid or send_u32,
 * bodiless requests through send_empty, and the rest through builders in the messages library.
 * Builders that can refuse their texts go through send_built, which stops before send. Nothing
 * here waits for an answer: a successful result means only that send succeeded.
 */
#include "quarnel_protocol/world/requests.hpp"

#include <array>

#include "quarnel_protocol/messages/client.hpp"
#include "quarnel_protocol/messages/item_requests.hpp"
#include "quarnel_protocol/messages/play_requests.hpp"
#include "quarnel_protocol/messages/service_requests.hpp"
#include "quarnel_protocol/messages/social_requests.hpp"
#include "quarnel_protocol/world/client_opcodes.hpp"

namespace quarnel_protocol::world::writer {

using namespace opcodes;
namespace m = messages;

// Only Root uses `applied` to choose between two opcodes. The other modes have one opcode for both
// directions, so their direction has to travel in the body, which move_mode_ack arranges.
uint16_t move_mode_opcode(MoveMode mode, bool applied) {
    switch (mode) {
        case MoveMode::Root: return applied ? CMSG_FORCE_MOVE_ROOT_ACK : CMSG_FORCE_MOVE_UNROOT_ACK;
        case MoveMode::WaterWalk: return CMSG_MOVE_WATER_WALK_ACK;
        case MoveMode::FeatherFall: return CMSG_MOVE_FEATHER_FALL_ACK;
        case MoveMode::Hover: return CMSG_MOVE_HOVER_ACK;
    }
    // Reached only if `mode` holds a number that matches no enumerator; the switch has no default,
    // so a compiler can still warn when a new mode is left out.
    return CMSG_MOVE_HOVER_ACK;
}

// The table order must follow the numbering of SpeedKind, since nothing here ties an entry to its
// enumerator. WorldSession::force_speed_ack takes its opcode from this function.
uint16_t speed_ack_opcode(SpeedKind kind) {
    // Indexed by the SpeedKind number.
    static constexpr uint16_t kOpcodes[6] = {
        CMSG_FORCE_WALK_SPEED_CHANGE_ACK, CMSG_FORCE_RUN_SPEED_CHANGE_ACK,       CMSG_FORCE_RUN_BACK_SPEED_CHANGE_ACK,
        CMSG_FORCE_SWIM_SPEED_CHANGE_ACK, CMSG_FORCE_SWIM_BACK_SPEED_CHANGE_ACK, CMSG_FORCE_TURN_RATE_CHANGE_ACK,
    };
    // The remainder keeps the index inside the table for any number: 5 selects the turn-rate
    // entry, and 7 would select entry 1, the run-speed one.
    return kOpcodes[size_t(kind) % 6];
}

namespace {

// The two-byte body, bag first and then slot, shared by the requests that name an item only by its
// place.
std::vector<uint8_t> bag_and_slot(uint8_t bag, uint8_t slot) { return m::body::Body(2).u8(bag).u8(slot).take(); }

}  // namespace

// The empty braces become an empty span, so the frame is a header alone.
Result<void> ClientRequests::send_empty(uint16_t opcode) { return send(opcode, {}); }

// The fixed one-field bodies are written on the stack: the common write path copies them into its
// one frame buffer anyway.
Result<void> ClientRequests::send_guid(uint16_t opcode, uint64_t guid) {
    std::array<uint8_t, 8> body;
    // Shifting out the lowest byte first gives little-endian order on any host: GUID 0x0102
    // becomes 02 01 followed by six zero bytes. Every element of the uninitialised array is
    // written before it is sent.
    for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(guid >> (8 * i));
    return send(opcode, body);
}

Result<void> ClientRequests::send_u32(uint16_t opcode, uint32_t value) {
    std::array<uint8_t, 4> body;
    // The same low-byte-first order as send_guid, in four bytes: 300 (0x12C) becomes 2C 01 00 00.
    for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(value >> (8 * i));
    return send(opcode, body);
}

Result<void> ClientRequests::send_built(uint16_t opcode, Result<std::vector<uint8_t>> body) {
    // A refused body returns before send is called, so no frame goes out and the builder's error
    // reaches the caller unchanged.
    if (!body) return std::unexpected(std::move(body.error()));
    return send(opcode, *body);
}

Result<void> ClientRequests::gameobj_use(uint64_t object) { return send_guid(CMSG_GAMEOBJ_USE, object); }
Result<void> ClientRequests::gameobject_query(uint32_t entry, uint64_t object) {
    // The builder's result is a temporary that lives until the end of this statement. An
    // implementation of send must therefore be done with the bytes when it returns and must not
    // keep the span. The same holds for the other requests that pass a builder's result directly.
    return send(CMSG_GAMEOBJECT_QUERY, m::gameobject::gameobject_query(entry, object));
}
Result<void> ClientRequests::teleport_ack(uint64_t mover, uint32_t counter) {
    // The clock is read while the body is being built, so the time is that of the answer and not
    // that of the server's request. `counter` is passed through as the caller gives it.
    return send(MSG_MOVE_TELEPORT_ACK, m::client::teleport_ack(mover, counter, movement::client_uptime_ms()));
}
Result<void> ClientRequests::move_mode_ack(uint64_t mover, uint32_t counter, MoveMode mode, bool applied,
                                           uint32_t flags, const Pose& pose) {
    const auto block = movement::movement_info(pose.position, pose.orientation, flags);
    // Root leaves the field out because its opcode already tells the direction. For the other
    // modes the field is present even when `applied` is false, so a mode being switched off is
    // still stated in the body.
    const std::optional<bool> applied_field = mode == MoveMode::Root ? std::nullopt : std::optional<bool>(applied);
    // The opcode and the optional field are both derived from the same `mode` and `applied`, and
    // must stay in step: a mode given a second opcode above would also need its field reconsidered
    // here.
    return send(move_mode_opcode(mode, applied), m::client::move_flag_ack(mover, counter, block, applied_field));
}
Result<void> ClientRequests::worldport_ack() { return send_empty(MSG_MOVE_WORLDPORT_ACK); }
Result<void> ClientRequests::set_active_mover(uint64_t mover) { return send_guid(CMSG_SET_ACTIVE_MOVER, mover); }

Result<void> ClientRequests::autobank_item(uint8_t bag, uint8_t slot) {
    // Has a builder of its own, while autostore_bank_item below uses the shared bag-and-slot body;
    // a change to bag_and_slot therefore does not reach this request.
    return send(CMSG_AUTOBANK_ITEM, m::bank::autobank_item(bag, slot));
}
Result<void> ClientRequests::buy_bank_slot(uint64_t banker) { return send_guid(CMSG_BUY_BANK_SLOT, banker); }
Result<void> ClientRequests::banker_activate(uint64_t banker) { return send_guid(CMSG_BANKER_ACTIVATE, banker); }
Result<void> ClientRequests::autostore_bank_item(uint8_t bag, uint8_t slot) {
    return send(CMSG_AUTOSTORE_BANK_ITEM, bag_and_slot(bag, slot));
}

Result<void> ClientRequests::send_chat(std::string_view text) {
    // The language is asked of the holder at each call, so a change to the holder's default
    // applies from the next message. The text can be refused by the builder, hence send_built.
    return send_built(CMSG_MESSAGECHAT, m::client::messagechat(m::client::kChatSay, chat_language(), text));
}

Result<void> ClientRequests::loot_money() { return send_empty(CMSG_LOOT_MONEY); }
Result<void> ClientRequests::loot_release(uint64_t looted) { return send_guid(CMSG_LOOT_RELEASE, looted); }
Result<void> ClientRequests::autostore_loot_item(uint8_t loot_slot) {
    // Takes only a slot and no GUID, unlike loot and loot_release, which name the looted object.
    return send(CMSG_AUTOSTORE_LOOT_ITEM, m::loot::autostore_loot_item(loot_slot));
}
Result<void> ClientRequests::loot(uint64_t looted) { return send_guid(CMSG_LOOT, looted); }
Result<void> ClientRequests::corpse_query() { return send_empty(MSG_CORPSE_QUERY); }
Result<void> ClientRequests::repop_request() { return send_empty(CMSG_REPOP_REQUEST); }
Result<void> ClientRequests::spirit_healer_activate(uint64_t healer) {
    return send_guid(CMSG_SPIRIT_HEALER_ACTIVATE, healer);
}
Result<void> ClientRequests::self_res() { return send_empty(CMSG_SELF_RES); }

Result<void> ClientRequests::group_accept() { return send_empty(CMSG_GROUP_ACCEPT); }
Result<void> ClientRequests::group_invite(std::string_view name) {
    // The name is a text the builder may refuse; in that case no invitation is sent.
    return send_built(CMSG_GROUP_INVITE, m::group::group_invite(name));
}
Result<void> ClientRequests::group_disband() { return send_empty(CMSG_GROUP_DISBAND); }

Result<void> ClientRequests::item_query(uint32_t entry, uint64_t item) {
    // The entry comes before the GUID in this call, as in creature_query and gameobject_query. The
    // two integer types convert silently, so swapped arguments would still compile.
    return send(CMSG_ITEM_QUERY_SINGLE, m::items::item_query(entry, item));
}
Result<void> ClientRequests::swap_inv_item(uint8_t source_slot, uint8_t destination_slot) {
    // Both arguments are slots of the same type, source first; the compiler cannot catch them
    // exchanged.
    return send(CMSG_SWAP_INV_ITEM, m::items::swap_inv_item(source_slot, destination_slot));
}
Result<void> ClientRequests::auto_equip_item(uint8_t bag, uint8_t slot) {
    return send(CMSG_AUTOEQUIP_ITEM, bag_and_slot(bag, slot));
}
Result<void> ClientRequests::open_item(uint8_t bag, uint8_t slot) {
    return send(CMSG_OPEN_ITEM, bag_and_slot(bag, slot));
}
Result<void> ClientRequests::name_query(uint64_t player) { return send_guid(CMSG_NAME_QUERY, player); }
Result<void> ClientRequests::creature_query(uint32_t entry, uint64_t creature) {
    return send(CMSG_CREATURE_QUERY, m::client::creature_query(entry, creature));
}

// Asks by quest id alone, without a quest giver; questgiver_query_quest is the form that names
// one.
Result<void> ClientRequests::quest_query(uint32_t quest_id) { return send_u32(CMSG_QUEST_QUERY, quest_id); }
Result<void> ClientRequests::questgiver_hello(uint64_t giver) { return send_guid(CMSG_QUESTGIVER_HELLO, giver); }
Result<void> ClientRequests::questlog_remove_quest(uint8_t log_slot) {
    return send(CMSG_QUESTLOG_REMOVE_QUEST, m::quest::log::questlog_remove_quest(log_slot));
}
Result<void> ClientRequests::questgiver_query_quest(uint64_t giver, uint32_t quest_id) {
    // Querying, accepting, completing and requesting the reward share this GUID-and-quest body and
    // differ only in the opcode. A change to guid_quest alters all four.
    return send(CMSG_QUESTGIVER_QUERY_QUEST, m::quest::giver::guid_quest(giver, quest_id));
}
Result<void> ClientRequests::questgiver_accept_quest(uint64_t giver, uint32_t quest_id) {
    return send(CMSG_QUESTGIVER_ACCEPT_QUEST, m::quest::giver::guid_quest(giver, quest_id));
}
Result<void> ClientRequests::questgiver_status_query(uint64_t giver) {
    return send_guid(CMSG_QUESTGIVER_STATUS_QUERY, giver);
}
Result<void> ClientRequests::questgiver_choose_reward(uint64_t giver, uint32_t quest_id, uint32_t reward) {
    // Needs its own builder because the body also carries the `reward` argument, which is passed
    // on unchecked.
    return send(CMSG_QUESTGIVER_CHOOSE_REWARD, m::quest::giver::questgiver_choose_reward(giver, quest_id, reward));
}
Result<void> ClientRequests::questgiver_complete_quest(uint64_t giver, uint32_t quest_id) {
    return send(CMSG_QUESTGIVER_COMPLETE_QUEST, m::quest::giver::guid_quest(giver, quest_id));
}
Result<void> ClientRequests::questgiver_request_reward(uint64_t giver, uint32_t quest_id) {
    return send(CMSG_QUESTGIVER_REQUEST_REWARD, m::quest::giver::guid_quest(giver, quest_id));
}

Result<void> ClientRequests::attack_swing(uint64_t target) { return send_guid(CMSG_ATTACKSWING, target); }
Result<void> ClientRequests::cast_spell(uint32_t spell_id, std::optional<uint64_t> target) {
    // The three cast requests share one opcode, so the server can tell them apart only by the
    // body. An absent target is handed to the builder as an empty optional, which is different
    // from a target whose GUID is 0.
    return send(CMSG_CAST_SPELL, m::spells::cast_spell(spell_id, target));
}
Result<void> ClientRequests::cast_spell_at_dest(uint32_t spell_id, const Vector3d& point) {
    return send(CMSG_CAST_SPELL, m::spells::cast_spell_at_dest(spell_id, point));
}
Result<void> ClientRequests::cast_spell_gameobject(uint32_t spell_id, uint64_t object) {
    return send(CMSG_CAST_SPELL, m::spells::cast_spell_gameobject(spell_id, object));
}

Result<void> ClientRequests::repair_item(uint64_t vendor, uint64_t item) {
    return send(CMSG_REPAIR_ITEM, m::vendor::repair_item(vendor, item));
}
Result<void> ClientRequests::buyback_item(uint64_t vendor, uint32_t buyback_slot) {
    return send(CMSG_BUYBACK_ITEM, m::vendor::buyback_item(vendor, buyback_slot));
}
Result<void> ClientRequests::list_inventory(uint64_t vendor) { return send_guid(CMSG_LIST_INVENTORY, vendor); }
Result<void> ClientRequests::buy_item_in_slot(uint64_t vendor, uint32_t entry, uint64_t bag, uint8_t slot,
                                              uint8_t count) {
    // Differs from buy_item in naming a destination: the bag as a 64-bit GUID and the slot in it.
    // The item requests above name a bag by a single byte instead.
    return send(CMSG_BUY_ITEM_IN_SLOT, m::vendor::buy_item_in_slot(vendor, entry, bag, slot, count));
}
Result<void> ClientRequests::buy_item(uint64_t vendor, uint32_t entry, uint8_t count) {
    return send(CMSG_BUY_ITEM, m::vendor::buy_item(vendor, entry, count));
}
Result<void> ClientRequests::sell_item(uint64_t vendor, uint64_t item, uint8_t count) {
    return send(CMSG_SELL_ITEM, m::vendor::sell_item(vendor, item, count));
}

Result<void> ClientRequests::join_channel(std::string_view channel, std::string_view password) {
    // The order of the array is the order on the wire, channel and then password. The array holds
    // views only, so the caller's texts must outlive the call, which they do because the body is
    // built before send_built runs.
    const std::string_view texts[] = {channel, password};
    return send_built(CMSG_JOIN_CHANNEL, m::client::cstrings_body(texts));
}
Result<void> ClientRequests::leave_channel(std::string_view channel) {
    return send_built(CMSG_LEAVE_CHANNEL, m::client::channel_list(channel));
}
Result<void> ClientRequests::query_time() { return send_empty(CMSG_QUERY_TIME); }
Result<void> ClientRequests::complete_cinematic() { return send_empty(CMSG_COMPLETE_CINEMATIC); }
Result<void> ClientRequests::set_selection(uint64_t target) { return send_guid(CMSG_SET_SELECTION, target); }

}  // namespace quarnel_protocol::world::writer
