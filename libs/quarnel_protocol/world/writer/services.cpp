// The writer's stable, summon, tabard, auction, channel, trainer, charter, tutorial, ticket, logout,
// cinematic, ping and inspection messages.
#include "quarnel_protocol/messages/client.hpp"
#include "quarnel_protocol/messages/service_requests.hpp"
#include "quarnel_protocol/world/client_opcodes.hpp"
#include "quarnel_protocol/world/writer.hpp"

namespace quarnel_protocol::world::writer {

using namespace opcodes;
namespace m = messages;

using messages::body::Body;

Result<void> WorldWriter::stable_pet(uint64_t stable_master) { return send_guid(CMSG_STABLE_PET, stable_master); }
// Takes the pet's number as well as the stable master, since the id alone would not say which
// stabled pet is wanted.
Result<void> WorldWriter::unstable_pet(uint64_t stable_master, uint32_t pet_number) {
    return send(CMSG_UNSTABLE_PET, m::stable::unstable_pet(stable_master, pet_number));
}
Result<void> WorldWriter::buy_stable_slot(uint64_t stable_master) {
    return send_guid(CMSG_BUY_STABLE_SLOT, stable_master);
}
// The 12 is the 8-byte stable master id followed by the 4-byte pet number. This layout is written
// out here, while unstable_pet leaves the same two values to a builder.
Result<void> WorldWriter::stable_swap_pet(uint64_t stable_master, uint32_t pet_number) {
    return send(CMSG_STABLE_SWAP_PET, Body(12).u64(stable_master).u32(pet_number).take());
}
Result<void> WorldWriter::list_stabled_pets(uint64_t stable_master) {
    return send_guid(MSG_LIST_STABLED_PETS, stable_master);
}
// Carries only the summoner's id, with no accept flag, so unlike resurrect_response it has no way
// to express a refusal.
Result<void> WorldWriter::summon_response(uint64_t summoner) { return send_guid(CMSG_SUMMON_RESPONSE, summoner); }
Result<void> WorldWriter::save_guild_emblem(uint64_t designer, const EmblemDesign& design) {
    return send(MSG_SAVE_GUILD_EMBLEM, m::tabard::save_guild_emblem(designer, design));
}
Result<void> WorldWriter::battlemaster_hello(uint64_t battlemaster) {
    return send_guid(CMSG_BATTLEMASTER_HELLO, battlemaster);
}
Result<void> WorldWriter::tabard_vendor_activate(uint64_t designer) {
    return send_guid(MSG_TABARDVENDOR_ACTIVATE, designer);
}

Result<void> WorldWriter::auction_hello(uint64_t auctioneer) { return send_guid(MSG_AUCTION_HELLO, auctioneer); }
// Both the auction id and the price are uint32_t. Exchanging them would compile and bid on another
// auction at another price.
Result<void> WorldWriter::auction_place_bid(uint64_t auctioneer, uint32_t auction_id, uint32_t price) {
    return send(CMSG_AUCTION_PLACE_BID, m::auction::auction_place_bid(auctioneer, auction_id, price));
}
// The two ids are both 64-bit and the three numbers after them are all 32-bit, so only position
// separates auctioneer from item, or starting bid from buyout. The duration is in minutes and is
// not converted here.
Result<void> WorldWriter::auction_sell_item(uint64_t auctioneer, uint64_t item, uint32_t starting_bid, uint32_t buyout,
                                            uint32_t duration_minutes) {
    return send(CMSG_AUCTION_SELL_ITEM,
                m::auction::auction_sell_item(auctioneer, item, starting_bid, buyout, duration_minutes));
}
// The browse filters travel as one struct, and the builder's result goes through send_built, which
// the auction calls made only of numbers don't need.
Result<void> WorldWriter::auction_list_items(const AuctionBrowse& browse) {
    return send_built(CMSG_AUCTION_LIST_ITEMS, m::auction::auction_list_items(browse));
}
Result<void> WorldWriter::auction_remove_item(uint64_t auctioneer, uint32_t auction_id) {
    return send(CMSG_AUCTION_REMOVE_ITEM, m::auction::auction_remove_item(auctioneer, auction_id));
}
// The 12 is the 8-byte auctioneer id plus the 4-byte list_from. The bidder version below adds a
// list of auction ids and so needs a builder.
Result<void> WorldWriter::auction_list_owner_items(uint64_t auctioneer, uint32_t list_from) {
    return send(CMSG_AUCTION_LIST_OWNER_ITEMS, Body(12).u64(auctioneer).u32(list_from).take());
}
// The ids are borrowed for the length of the call. An empty span is passed on like any other, with
// no shortcut that skips sending.
Result<void> WorldWriter::auction_list_bidder_items(uint64_t auctioneer, uint32_t list_from,
                                                    std::span<const uint32_t> auction_ids) {
    return send(CMSG_AUCTION_LIST_BIDDER_ITEMS, m::auction::auction_list_bidder_items(auctioneer, list_from, auction_ids));
}

namespace {
// Builds the body for channel messages with a single string. The local array holds only a view,
// and that is fine because the result owns its bytes and nothing refers to the array after the
// return.
Result<std::vector<uint8_t>> one(std::string_view a) {
    const std::string_view t[] = {a};
    return m::client::cstrings_body(t);
}
// The two-string form of the helper above. The array keeps the arguments in order, so a is handed
// over before b.
Result<std::vector<uint8_t>> two(std::string_view a, std::string_view b) {
    const std::string_view t[] = {a, b};
    return m::client::cstrings_body(t);
}
}  // namespace

// The channel methods follow one pattern: the opcode alone gives the action, and the body is c, or
// c and then p. Both are string views, so an exchanged pair would compile.
Result<void> WorldWriter::channel_ban(std::string_view c, std::string_view p) { return send_built(CMSG_CHANNEL_BAN, two(c, p)); }
Result<void> WorldWriter::channel_kick(std::string_view c, std::string_view p) { return send_built(CMSG_CHANNEL_KICK, two(c, p)); }
// Uses the one-string body, as channel_owner, channel_moderate and channel_announcements do.
// Switching helper changes the number of strings sent, so the choice has to match the opcode.
Result<void> WorldWriter::channel_list(std::string_view c) { return send_built(CMSG_CHANNEL_LIST, one(c)); }
Result<void> WorldWriter::channel_mute(std::string_view c, std::string_view p) { return send_built(CMSG_CHANNEL_MUTE, two(c, p)); }
Result<void> WorldWriter::channel_owner(std::string_view c) { return send_built(CMSG_CHANNEL_OWNER, one(c)); }
Result<void> WorldWriter::channel_unban(std::string_view c, std::string_view p) { return send_built(CMSG_CHANNEL_UNBAN, two(c, p)); }
Result<void> WorldWriter::channel_invite(std::string_view c, std::string_view p) { return send_built(CMSG_CHANNEL_INVITE, two(c, p)); }
Result<void> WorldWriter::channel_unmute(std::string_view c, std::string_view p) { return send_built(CMSG_CHANNEL_UNMUTE, two(c, p)); }
Result<void> WorldWriter::channel_moderate(std::string_view c) { return send_built(CMSG_CHANNEL_MODERATE, one(c)); }
// An empty p gets no special treatment: two strings still go to the builder, and the one-string
// form is not used in its place.
Result<void> WorldWriter::channel_password(std::string_view c, std::string_view p) { return send_built(CMSG_CHANNEL_PASSWORD, two(c, p)); }
Result<void> WorldWriter::channel_moderator(std::string_view c, std::string_view p) { return send_built(CMSG_CHANNEL_MODERATOR, two(c, p)); }
Result<void> WorldWriter::channel_set_owner(std::string_view c, std::string_view p) { return send_built(CMSG_CHANNEL_SET_OWNER, two(c, p)); }
Result<void> WorldWriter::channel_unmoderator(std::string_view c, std::string_view p) { return send_built(CMSG_CHANNEL_UNMODERATOR, two(c, p)); }
// Carries no on or off value, so the caller can't state which setting it wants through this
// method.
Result<void> WorldWriter::channel_announcements(std::string_view c) { return send_built(CMSG_CHANNEL_ANNOUNCEMENTS, one(c)); }

Result<void> WorldWriter::trainer_list(uint64_t trainer) { return send_guid(CMSG_TRAINER_LIST, trainer); }
Result<void> WorldWriter::trainer_buy_spell(uint64_t trainer, uint32_t spell_id) {
    return send(CMSG_TRAINER_BUY_SPELL, m::trainer::trainer_buy_spell(trainer, spell_id));
}
Result<void> WorldWriter::reset_instances() { return send_empty(CMSG_RESET_INSTANCES); }

// Starts from the vendor's id, since no petition exists yet to refer to. The later petition calls
// use the petition's own id.
Result<void> WorldWriter::petition_buy(uint64_t vendor, std::string_view name) {
    return send_built(CMSG_PETITION_BUY, m::petition::petition_buy(vendor, name));
}
Result<void> WorldWriter::petition_sign(uint64_t petition, uint8_t value) {
    return send(CMSG_PETITION_SIGN, m::petition::petition_sign(petition, value));
}
// The 16 is two 8-byte ids, petition first and player second. They have the same type, so the
// order in this chain is all that distinguishes them.
Result<void> WorldWriter::offer_petition(uint64_t petition, uint64_t player) {
    return send(CMSG_OFFER_PETITION, Body(16).u64(petition).u64(player).take());
}
// Needs two different identifiers for one petition: a 32-bit petition id and a 64-bit object id.
// The types differ, but each converts implicitly to the other, so a swap can cut the longer one
// short.
Result<void> WorldWriter::petition_query(uint32_t petition_id, uint64_t petition) {
    return send(CMSG_PETITION_QUERY, m::petition::petition_query(petition_id, petition));
}
Result<void> WorldWriter::petition_rename(uint64_t petition, std::string_view name) {
    return send_built(MSG_PETITION_RENAME, m::petition::petition_rename(petition, name));
}
Result<void> WorldWriter::petition_decline(uint64_t petition) { return send_guid(MSG_PETITION_DECLINE, petition); }
Result<void> WorldWriter::turn_in_petition(uint64_t petition) { return send_guid(CMSG_TURN_IN_PETITION, petition); }
Result<void> WorldWriter::petition_show_list(uint64_t vendor) { return send_guid(CMSG_PETITION_SHOWLIST, vendor); }
Result<void> WorldWriter::petition_show_signatures(uint64_t petition_item) {
    return send_guid(CMSG_PETITION_SHOW_SIGNATURES, petition_item);
}

Result<void> WorldWriter::tutorial_flag(uint32_t tutorial_id) { return send_u32(CMSG_TUTORIAL_FLAG, tutorial_id); }
Result<void> WorldWriter::tutorial_clear() { return send_empty(CMSG_TUTORIAL_CLEAR); }
Result<void> WorldWriter::tutorial_reset() { return send_empty(CMSG_TUTORIAL_RESET); }
Result<void> WorldWriter::gm_ticket_get() { return send_empty(CMSG_GMTICKET_GETTICKET); }
// Gives the category, the map and position, and then the text. The text is why this goes through
// send_built.
Result<void> WorldWriter::gm_ticket_create(uint8_t category, uint32_t map_id, const Vector3d& position,
                                           std::string_view text) {
    return send_built(CMSG_GMTICKET_CREATE, m::gm_ticket::gm_ticket_create(category, map_id, position, text));
}
Result<void> WorldWriter::gm_ticket_delete() { return send_empty(CMSG_GMTICKET_DELETETICKET); }
// Resends only the category and the text. The map and position given at creation can't be changed
// through this call.
Result<void> WorldWriter::gm_ticket_updatetext(uint8_t category, std::string_view text) {
    return send_built(CMSG_GMTICKET_UPDATETEXT, m::gm_ticket::gm_ticket_updatetext(category, text));
}
Result<void> WorldWriter::gm_ticket_system_status() { return send_empty(CMSG_GMTICKET_SYSTEMSTATUS); }

// Cancel, player_logout and request are three separate opcodes without bodies. No logout state is
// kept here, so calling them in a sensible order is left to the caller.
Result<void> WorldWriter::logout_cancel() { return send_empty(CMSG_LOGOUT_CANCEL); }
Result<void> WorldWriter::player_logout() { return send_empty(CMSG_PLAYER_LOGOUT); }
Result<void> WorldWriter::logout_request() { return send_empty(CMSG_LOGOUT_REQUEST); }
Result<void> WorldWriter::opening_cinematic() { return send_empty(CMSG_OPENING_CINEMATIC); }
Result<void> WorldWriter::next_cinematic_camera() { return send_empty(CMSG_NEXT_CINEMATIC_CAMERA); }
// The 8 is the 4-byte sequence plus the 4-byte latency. Neither is generated or remembered here,
// so the caller has to advance the sequence, measure the latency and match up any reply.
Result<void> WorldWriter::ping(uint32_t sequence, uint32_t latency_ms) {
    return send(CMSG_PING, Body(8).u32(sequence).u32(latency_ms).take());
}
Result<void> WorldWriter::inspect(uint64_t player) { return send_guid(CMSG_INSPECT, player); }

}  // namespace quarnel_protocol::world::writer
