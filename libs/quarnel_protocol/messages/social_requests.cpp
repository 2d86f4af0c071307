/*
 * Builds the bodies of client messages for the bank, loot, mail, taxi, groups and guilds, each as
 * one chain of writes in wire order on a Body. Texts are checked before anything is written, so
 * such functions return either a whole body or an error. Messages of the same shape share a
 * builder: the guild helpers for one and two strings also serve the message of the day, the public
 * note and the group swap. The size given to Body matches the bytes written, with one byte more
 * for each text's terminator.
 */
#include "quarnel_protocol/messages/social_requests.hpp"

namespace quarnel_protocol::messages {

using body::Body;
using body::text_ok;
using body::texts_ok;

namespace bank {
Bytes autobank_item(uint8_t bag, uint8_t slot) { return Body(2).u8(bag).u8(slot).take(); }
Bytes buy_bank_slot(uint64_t banker) { return Body(8).u64(banker).take(); }
}  // namespace bank

namespace loot {
Bytes autostore_loot_item(uint8_t loot_slot) { return Body(1).u8(loot_slot).take(); }
Bytes loot_roll(uint64_t looted, uint32_t loot_slot, uint8_t roll_type) {
    // The slot is a u32 in this body but a single byte in loot_master_give, so the two are not
    // interchangeable: 8 + 4 + 1 = 13 here, 8 + 1 + 8 = 17 there.
    return Body(13).u64(looted).u32(loot_slot).u8(roll_type).take();
}
Bytes loot_master_give(uint64_t looted, uint8_t loot_slot, uint64_t receiver) {
    return Body(17).u64(looted).u8(loot_slot).u64(receiver).take();
}
}  // namespace loot

namespace mail {
BodyResult send_mail(const SendMail& m) {
    // All three texts are checked together, each with a label of its own, before any byte is
    // written.
    if (auto ok = texts_ok({{"mail receiver", m.receiver}, {"mail subject", m.subject}, {"mail body", m.body}}); !ok)
        return std::unexpected(std::move(ok.error()));
    // The 44 is 8 for the mailbox, 3 terminators, 24 for stationery to cash on delivery, and 9 for
    // the closing zeros.
    Body b(44 + m.receiver.size() + m.subject.size() + m.body.size());
    b.u64(m.mailbox).text(m.receiver).text(m.subject).text(m.body);
    b.u32(m.stationery).u32(m.package).u64(m.item).u32(m.money).u32(m.cash_on_delivery);
    return b.u64(0).u8(0).take();
}
Bytes mailbox_and_mail_id(uint64_t mailbox, uint32_t mail_id) { return Body(12).u64(mailbox).u32(mail_id).take(); }
Bytes mail_delete(uint64_t mailbox, uint32_t mail_id) { return mailbox_and_mail_id(mailbox, mail_id); }
Bytes mail_create_text_item(uint64_t mailbox, uint32_t mail_id) {
    // A closing u32 of 0 sets this apart from the 12-byte body of mail_delete.
    return Body(16).u64(mailbox).u32(mail_id).u32(0).take();
}
Bytes item_text_query(uint32_t item_text_id, uint32_t mail_id) {
    // No mailbox GUID here: the text id leads, and the last u32 is 0.
    return Body(12).u32(item_text_id).u32(mail_id).u32(0).take();
}
}  // namespace mail

namespace pose {
Bytes set_sheathed(uint32_t sheath_state) { return Body(4).u32(sheath_state).take(); }
}  // namespace pose

namespace taxi {
Bytes taxi_node_status_query(uint64_t flight_master) { return Body(8).u64(flight_master).take(); }
Bytes activate_taxi(uint64_t flight_master, uint32_t source_node, uint32_t destination_node) {
    return Body(16).u64(flight_master).u32(source_node).u32(destination_node).take();
}
Bytes activate_taxi_express(uint64_t flight_master, uint32_t total_cost, std::span<const uint32_t> nodes) {
    // The fixed 16 bytes are the GUID, the cost and the count. Three nodes give 28 bytes; an empty
    // span sends a count of 0.
    Body b(16 + 4 * nodes.size());
    b.u64(flight_master).u32(total_cost).u32(uint32_t(nodes.size()));
    for (uint32_t n : nodes) b.u32(n);
    return b.take();
}
}  // namespace taxi

namespace death {
Bytes reclaim_corpse(uint64_t corpse) { return Body(8).u64(corpse).take(); }
// The answer takes one byte after the GUID, 9 in all.
Bytes resurrect_response(uint64_t caster, bool accept) { return Body(9).u64(caster).flag(accept).take(); }
}  // namespace death

namespace group {
BodyResult group_invite(std::string_view name) {
    if (auto ok = text_ok("player name", name); !ok) return std::unexpected(std::move(ok.error()));
    return Body(name.size() + 1).text(name).take();
}
Bytes loot_method(uint32_t method, uint64_t master_looter, uint32_t threshold) {
    return Body(16).u32(method).u64(master_looter).u32(threshold).take();
}
BodyResult group_change_sub_group(std::string_view name, uint8_t sub_group) {
    if (auto ok = text_ok("player name", name); !ok) return std::unexpected(std::move(ok.error()));
    // The 2 is the name's terminator and the sub group byte.
    return Body(name.size() + 2).text(name).u8(sub_group).take();
}
BodyResult group_swap_sub_group(std::string_view first, std::string_view second) {
    // Both names go through the guild helper, so a refused one is labelled "first text" or "second
    // text", not "player name".
    return guild::two_cstring_body(first, second);
}
Bytes group_assistant_leader(uint64_t player, bool grant) { return Body(9).u64(player).flag(grant).take(); }
Bytes minimap_ping(float x, float y) { return Body(8).f32(x).f32(y).take(); }
Bytes raid_target_set(uint8_t icon, uint64_t target) { return Body(9).u8(icon).u64(target).take(); }
// The value 0xFF stands alone in the icon's place, with no target after it: 1 byte against the 9
// of raid_target_set.
Bytes raid_target_request() { return Body(1).u8(0xFF).take(); }
Bytes ready_check_answer(bool ready) { return Body(1).flag(ready).take(); }
}  // namespace group

namespace guild {
Bytes guild_query(uint32_t guild_id) { return Body(4).u32(guild_id).take(); }
BodyResult cstring_body(std::string_view text) {
    // The label is the neutral "text" because callers with different meanings share this check.
    if (auto ok = text_ok("text", text); !ok) return std::unexpected(std::move(ok.error()));
    return Body(text.size() + 1).text(text).take();
}
BodyResult two_cstring_body(std::string_view first, std::string_view second) {
    // Both texts have to pass before either is written; the 2 in the size below is their
    // terminators.
    if (auto ok = texts_ok({{"first text", first}, {"second text", second}}); !ok)
        return std::unexpected(std::move(ok.error()));
    return Body(first.size() + second.size() + 2).text(first).text(second).take();
}
BodyResult guild_motd(std::string_view text) { return cstring_body(text); }
BodyResult guild_rank(uint32_t rank_id, uint32_t rights, std::string_view name) {
    if (auto ok = text_ok("rank name", name); !ok) return std::unexpected(std::move(ok.error()));
    // Two u32 values and the name's terminator make the 9.
    return Body(9 + name.size()).u32(rank_id).u32(rights).text(name).take();
}
BodyResult guild_set_public_note(std::string_view member, std::string_view note) {
    // The member comes first; swapping the two would still build a body, but with the note in the
    // place of the name.
    return two_cstring_body(member, note);
}
}  // namespace guild

}  // namespace quarnel_protocol::messages
