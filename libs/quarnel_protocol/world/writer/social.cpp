// The writer's chat, duel, loot, mail, pose, taxi, death, group and guild messages.
#include "quarnel_protocol/messages/client.hpp"
#include "quarnel_protocol/messages/social_requests.hpp"
#include "quarnel_protocol/world/client_opcodes.hpp"
#include "quarnel_protocol/world/writer.hpp"

namespace quarnel_protocol::world::writer {

using namespace opcodes;
namespace m = messages;

Result<void> WorldWriter::text_emote(uint32_t emote, uint64_t target) {
    return send(CMSG_TEXT_EMOTE, m::client::text_emote(emote, target));
}
Result<void> WorldWriter::played_time() { return send_empty(CMSG_PLAYED_TIME); }
// The bounds go to the builder as given, minimum first. Nothing here swaps or rejects them if the
// minimum is the larger.
Result<void> WorldWriter::random_roll(uint32_t minimum, uint32_t maximum) {
    return send(MSG_RANDOM_ROLL, m::client::random_roll(minimum, maximum));
}
Result<void> WorldWriter::chat_ignored(uint64_t player) { return send_guid(CMSG_CHAT_IGNORED, player); }
// Depends on the writer's own language_, which is used only when the caller gives no language. The
// work is done in message_chat_body, which also decides whether the target is kept.
Result<void> WorldWriter::send_message_chat(uint32_t chat_type, std::optional<uint32_t> language,
                                            std::optional<std::string_view> target, std::string_view text) {
    return send_built(CMSG_MESSAGECHAT, chat::message_chat_body(language_, chat_type, language, target, text));
}
// Uses the same opcode as ordinary chat but always the fixed addon language, so neither language_
// nor the caller has a say. It also bypasses message_chat_body and its handling of targets.
Result<void> WorldWriter::send_addon_message(uint32_t chat_type, std::string_view text) {
    return send_built(CMSG_MESSAGECHAT, m::client::messagechat(chat_type, m::client::kAddonLanguage, text));
}

Result<void> WorldWriter::duel_accepted(uint64_t arbiter) { return send_guid(CMSG_DUEL_ACCEPTED, arbiter); }
Result<void> WorldWriter::duel_cancelled(uint64_t arbiter) { return send_guid(CMSG_DUEL_CANCELLED, arbiter); }
// The slot is 32 bits wide here but only 8 in loot_master_give, so a slot number above 255 can't
// be carried over to that call unchanged.
Result<void> WorldWriter::loot_roll(uint64_t looted, uint32_t loot_slot, uint8_t roll_type) {
    return send(CMSG_LOOT_ROLL, m::loot::loot_roll(looted, loot_slot, roll_type));
}
Result<void> WorldWriter::loot_master_give(uint64_t looted, uint8_t loot_slot, uint64_t receiver) {
    return send(CMSG_LOOT_MASTER_GIVE, m::loot::loot_master_give(looted, loot_slot, receiver));
}

Result<void> WorldWriter::get_mail_list(uint64_t mailbox) { return send_guid(CMSG_GET_MAIL_LIST, mailbox); }
// All nine values are needed on every call, so a letter without an attachment still has to pass
// something for the package, item and money.
Result<void> WorldWriter::send_mail(uint64_t mailbox, std::string_view receiver, std::string_view subject,
                                    std::string_view body, uint32_t stationery, uint32_t package, uint64_t item,
                                    uint32_t money, uint32_t cash_on_delivery) {
    // The struct is filled by position, so this list must follow the order of its fields.
    // Receiver, subject and body share a type, as do money and cash_on_delivery, and a reordered
    // field could slip through unnoticed.
    return send_built(CMSG_SEND_MAIL, m::mail::send_mail({mailbox, receiver, subject, body, stationery, package, item,
                                                          money, cash_on_delivery}));
}
// Four mail actions (take money, take item, mark as read, return to sender) share one body of
// mailbox and mail id, and only the opcode separates them. A change to that builder affects all
// four.
Result<void> WorldWriter::mail_take_money(uint64_t mailbox, uint32_t mail_id) {
    return send(CMSG_MAIL_TAKE_MONEY, m::mail::mailbox_and_mail_id(mailbox, mail_id));
}
Result<void> WorldWriter::mail_take_item(uint64_t mailbox, uint32_t mail_id) {
    return send(CMSG_MAIL_TAKE_ITEM, m::mail::mailbox_and_mail_id(mailbox, mail_id));
}
Result<void> WorldWriter::mail_mark_as_read(uint64_t mailbox, uint32_t mail_id) {
    return send(CMSG_MAIL_MARK_AS_READ, m::mail::mailbox_and_mail_id(mailbox, mail_id));
}
Result<void> WorldWriter::mail_return_to_sender(uint64_t mailbox, uint32_t mail_id) {
    return send(CMSG_MAIL_RETURN_TO_SENDER, m::mail::mailbox_and_mail_id(mailbox, mail_id));
}
// Takes the same two arguments as the calls above but has its own builder, so don't assume the
// shared mailbox body fits this opcode. The same goes for mail_create_text_item.
Result<void> WorldWriter::mail_delete(uint64_t mailbox, uint32_t mail_id) {
    return send(CMSG_MAIL_DELETE, m::mail::mail_delete(mailbox, mail_id));
}
Result<void> WorldWriter::mail_create_text_item(uint64_t mailbox, uint32_t mail_id) {
    return send(CMSG_MAIL_CREATE_TEXT_ITEM, m::mail::mail_create_text_item(mailbox, mail_id));
}
// Takes no mailbox, unlike the other calls about a single mail. Both ids are uint32_t, with the
// text id first.
Result<void> WorldWriter::item_text_query(uint32_t item_text_id, uint32_t mail_id) {
    return send(CMSG_ITEM_TEXT_QUERY, m::mail::item_text_query(item_text_id, mail_id));
}
Result<void> WorldWriter::query_next_mail_time() { return send_empty(MSG_QUERY_NEXT_MAIL_TIME); }

Result<void> WorldWriter::set_sheathed(uint32_t sheath_state) { return send_u32(CMSG_SETSHEATHED, sheath_state); }
Result<void> WorldWriter::mount_special() { return send_empty(CMSG_MOUNTSPECIAL_ANIM); }
Result<void> WorldWriter::stand_state_change(uint32_t stand_state) {
    return send_u32(CMSG_STANDSTATECHANGE, stand_state);
}
Result<void> WorldWriter::taxi_node_status_query(uint64_t flight_master) {
    return send_guid(CMSG_TAXINODE_STATUS_QUERY, flight_master);
}
Result<void> WorldWriter::taxi_query_available_nodes(uint64_t flight_master) {
    return send_guid(CMSG_TAXIQUERYAVAILABLENODES, flight_master);
}
// Covers one hop between two nodes. A route through several nodes goes through
// activate_taxi_express.
Result<void> WorldWriter::activate_taxi(uint64_t flight_master, uint32_t source_node, uint32_t destination_node) {
    return send(CMSG_ACTIVATETAXI, m::taxi::activate_taxi(flight_master, source_node, destination_node));
}
// The total cost is the caller's figure and is not worked out from the nodes. The nodes are
// borrowed for the call and passed on in the order given, without a check on how many there are.
Result<void> WorldWriter::activate_taxi_express(uint64_t flight_master, uint32_t total_cost,
                                                std::span<const uint32_t> nodes) {
    return send(CMSG_ACTIVATETAXIEXPRESS, m::taxi::activate_taxi_express(flight_master, total_cost, nodes));
}

Result<void> WorldWriter::reclaim_corpse(uint64_t corpse) { return send_guid(CMSG_RECLAIM_CORPSE, corpse); }
// The same message accepts or declines, so a refusal is also sent, with accept false.
Result<void> WorldWriter::resurrect_response(uint64_t caster, bool accept) {
    return send(CMSG_RESURRECT_RESPONSE, m::death::resurrect_response(caster, accept));
}
// Query and queue differ by one letter and take the same argument, so check the opcode whenever
// either of them is edited.
Result<void> WorldWriter::area_spirit_healer_query(uint64_t healer) {
    return send_guid(CMSG_AREA_SPIRIT_HEALER_QUERY, healer);
}
Result<void> WorldWriter::area_spirit_healer_queue(uint64_t healer) {
    return send_guid(CMSG_AREA_SPIRIT_HEALER_QUEUE, healer);
}

Result<void> WorldWriter::group_decline() { return send_empty(CMSG_GROUP_DECLINE); }
// Borrows the invite builder because the body is made from just a name. A change to group_invite
// for the sake of invitations would therefore alter this message too.
Result<void> WorldWriter::group_uninvite(std::string_view name) {
    return send_built(CMSG_GROUP_UNINVITE, m::group::group_invite(name));
}
Result<void> WorldWriter::group_uninvite_guid(uint64_t player) { return send_guid(CMSG_GROUP_UNINVITE_GUID, player); }
Result<void> WorldWriter::group_set_leader(uint64_t player) { return send_guid(CMSG_GROUP_SET_LEADER, player); }
// The master looter's id is passed whatever the method is, so a caller must supply a value even
// when nobody holds that role.
Result<void> WorldWriter::loot_method(uint32_t method, uint64_t master_looter, uint32_t threshold) {
    return send(CMSG_LOOT_METHOD, m::group::loot_method(method, master_looter, threshold));
}
Result<void> WorldWriter::request_party_member_stats(uint64_t member) {
    return send_guid(CMSG_REQUEST_PARTY_MEMBER_STATS, member);
}
// Moves one member, found by name, to a numbered group. Exchanging two members takes two names
// instead and has its own opcode in group_swap_sub_group.
Result<void> WorldWriter::group_change_sub_group(std::string_view name, uint8_t sub_group) {
    return send_built(CMSG_GROUP_CHANGE_SUB_GROUP, m::group::group_change_sub_group(name, sub_group));
}
Result<void> WorldWriter::group_swap_sub_group(std::string_view first, std::string_view second) {
    return send_built(CMSG_GROUP_SWAP_SUB_GROUP, m::group::group_swap_sub_group(first, second));
}
Result<void> WorldWriter::group_raid_convert() { return send_empty(CMSG_GROUP_RAID_CONVERT); }
Result<void> WorldWriter::group_assistant_leader(uint64_t player, bool grant) {
    return send(CMSG_GROUP_ASSISTANT_LEADER, m::group::group_assistant_leader(player, grant));
}
Result<void> WorldWriter::request_raid_info() { return send_empty(CMSG_REQUEST_RAID_INFO); }
Result<void> WorldWriter::minimap_ping(float x, float y) { return send(MSG_MINIMAP_PING, m::group::minimap_ping(x, y)); }
// Shares its opcode with raid_target_request, so the body is what tells setting an icon apart from
// asking for the current ones.
Result<void> WorldWriter::raid_target_set(uint8_t icon, uint64_t target) {
    return send(MSG_RAID_TARGET_UPDATE, m::group::raid_target_set(icon, target));
}
// Has a body even though it takes no arguments. Replacing it with send_empty would remove the only
// thing that marks it as a request.
Result<void> WorldWriter::raid_target_request() {
    return send(MSG_RAID_TARGET_UPDATE, m::group::raid_target_request());
}
// An empty body starts a ready check, while ready_check_answer sends a body under the same opcode.
// A "not ready" answer must therefore go through that method and not be sent empty.
Result<void> WorldWriter::ready_check_start() { return send_empty(MSG_RAID_READY_CHECK); }
Result<void> WorldWriter::ready_check_answer(bool ready) {
    return send(MSG_RAID_READY_CHECK, m::group::ready_check_answer(ready));
}

Result<void> WorldWriter::guild_query(uint32_t guild_id) { return send_u32(CMSG_GUILD_QUERY, guild_id); }
// Shares cstring_body with the other guild calls that send one string, whether it is a guild,
// member or rank name or free text. The opcode gives the string its meaning.
Result<void> WorldWriter::guild_create(std::string_view name) {
    return send_built(CMSG_GUILD_CREATE, m::guild::cstring_body(name));
}
Result<void> WorldWriter::guild_invite(std::string_view name) {
    return send_built(CMSG_GUILD_INVITE, m::guild::cstring_body(name));
}
Result<void> WorldWriter::guild_accept() { return send_empty(CMSG_GUILD_ACCEPT); }
Result<void> WorldWriter::guild_decline() { return send_empty(CMSG_GUILD_DECLINE); }
Result<void> WorldWriter::guild_info() { return send_empty(CMSG_GUILD_INFO); }
Result<void> WorldWriter::guild_roster() { return send_empty(CMSG_GUILD_ROSTER); }
Result<void> WorldWriter::guild_promote(std::string_view name) {
    return send_built(CMSG_GUILD_PROMOTE, m::guild::cstring_body(name));
}
Result<void> WorldWriter::guild_demote(std::string_view name) {
    return send_built(CMSG_GUILD_DEMOTE, m::guild::cstring_body(name));
}
Result<void> WorldWriter::guild_leave() { return send_empty(CMSG_GUILD_LEAVE); }
Result<void> WorldWriter::guild_remove(std::string_view name) {
    return send_built(CMSG_GUILD_REMOVE, m::guild::cstring_body(name));
}
Result<void> WorldWriter::guild_disband() { return send_empty(CMSG_GUILD_DISBAND); }
Result<void> WorldWriter::guild_leader(std::string_view name) {
    return send_built(CMSG_GUILD_LEADER, m::guild::cstring_body(name));
}
// An empty text is not filtered out: it is built and sent like any other.
Result<void> WorldWriter::guild_motd(std::string_view text) {
    return send_built(CMSG_GUILD_MOTD, m::guild::cstring_body(text));
}
// The rank id and the rights are both uint32_t, so a swapped pair compiles and would apply the
// wrong rights to the wrong rank.
Result<void> WorldWriter::guild_rank(uint32_t rank_id, uint32_t rights, std::string_view name) {
    return send_built(CMSG_GUILD_RANK, m::guild::guild_rank(rank_id, rights, name));
}
Result<void> WorldWriter::guild_add_rank(std::string_view name) {
    return send_built(CMSG_GUILD_ADD_RANK, m::guild::cstring_body(name));
}
// Carries no rank id, so unlike guild_rank the caller can't say which rank is meant.
Result<void> WorldWriter::guild_del_rank() { return send_empty(CMSG_GUILD_DEL_RANK); }
// The member comes first and the note second. The officer note uses the same body, so only the
// opcode decides which of the two notes is written.
Result<void> WorldWriter::guild_set_public_note(std::string_view member, std::string_view note) {
    return send_built(CMSG_GUILD_SET_PUBLIC_NOTE, m::guild::two_cstring_body(member, note));
}
Result<void> WorldWriter::guild_set_officer_note(std::string_view member, std::string_view note) {
    return send_built(CMSG_GUILD_SET_OFFICER_NOTE, m::guild::two_cstring_body(member, note));
}
// Sends new text, while guild_info sends no body at all. The similar names belong to different
// opcodes.
Result<void> WorldWriter::guild_info_text(std::string_view text) {
    return send_built(CMSG_GUILD_INFO_TEXT, m::guild::cstring_body(text));
}

namespace chat {

// Takes the default language as a parameter instead of reading it from the writer, so the rules
// for language and target can be exercised without one. Every input shapes the result, and nothing
// is stored.
Result<std::vector<uint8_t>> message_chat_body(uint32_t default_language, uint32_t chat_type,
                                               std::optional<uint32_t> language,
                                               std::optional<std::string_view> target, std::string_view text) {
    using m::client::kChatChannel;
    using m::client::kChatWhisper;
    // Whispers and channel messages need their target field, even an empty one; no other chat type
    // has one, so a stray target is dropped rather than read by the server as the text.
    std::optional<std::string_view> written;
    // The outer optional says whether the field exists, and the view inside may be empty. A
    // whisper with nullopt gets a present but empty target, while any type other than whisper or
    // channel leaves written unset even if a target was given.
    if (chat_type == kChatWhisper || chat_type == kChatChannel) written = target.value_or(std::string_view{});
    // The default applies only when no language was given, not when it is zero: with a default of
    // 7, nullopt gives 7 and an explicit 0 stays 0.
    return m::client::messagechat_kind(chat_type, language.value_or(default_language), written, text);
}

}  // namespace chat

}  // namespace quarnel_protocol::world::writer
