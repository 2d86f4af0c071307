// Bodies of the client messages of the bank, loot, mail, pose, taxi, death, group and guild.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "quarnel_protocol/messages/body.hpp"

namespace quarnel_protocol::messages {

using body::BodyResult;
using body::Bytes;

namespace bank {
Bytes autobank_item(uint8_t bag, uint8_t slot);
Bytes buy_bank_slot(uint64_t banker);
}  // namespace bank

namespace loot {
Bytes autostore_loot_item(uint8_t loot_slot);
Bytes loot_roll(uint64_t looted, uint32_t loot_slot, uint8_t roll_type);
Bytes loot_master_give(uint64_t looted, uint8_t loot_slot, uint64_t receiver);
}  // namespace loot

namespace mail {
struct SendMail {
    uint64_t mailbox = 0;
    std::string_view receiver;
    std::string_view subject;
    std::string_view body;
    uint32_t stationery = 0;
    uint32_t package = 0;
    uint64_t item = 0;
    uint32_t money = 0;
    uint32_t cash_on_delivery = 0;
};
// The fields in order, then u64 0 and u8 0: 44 bytes and the three texts.
BodyResult send_mail(const SendMail& mail);
// The mail bodies of the GUID-and-u32 shape: the mailbox, the mail id.
Bytes mailbox_and_mail_id(uint64_t mailbox, uint32_t mail_id);
Bytes mail_delete(uint64_t mailbox, uint32_t mail_id);
Bytes mail_create_text_item(uint64_t mailbox, uint32_t mail_id);
Bytes item_text_query(uint32_t item_text_id, uint32_t mail_id);
}  // namespace mail

namespace pose {
Bytes set_sheathed(uint32_t sheath_state);
}  // namespace pose

namespace taxi {
Bytes taxi_node_status_query(uint64_t flight_master);
Bytes activate_taxi(uint64_t flight_master, uint32_t source_node, uint32_t destination_node);
// The flight master, the total cost, the node count, then every node id in order (no cap).
Bytes activate_taxi_express(uint64_t flight_master, uint32_t total_cost, std::span<const uint32_t> nodes);
}  // namespace taxi

namespace death {
// Also the one-GUID body of the character-delete request.
Bytes reclaim_corpse(uint64_t corpse);
Bytes resurrect_response(uint64_t caster, bool accept);
}  // namespace death

namespace group {
BodyResult group_invite(std::string_view name);
Bytes loot_method(uint32_t method, uint64_t master_looter, uint32_t threshold);
BodyResult group_change_sub_group(std::string_view name, uint8_t sub_group);
BodyResult group_swap_sub_group(std::string_view first, std::string_view second);
Bytes group_assistant_leader(uint64_t player, bool grant);
Bytes minimap_ping(float x, float y);
Bytes raid_target_set(uint8_t icon, uint64_t target);
Bytes raid_target_request();
Bytes ready_check_answer(bool ready);
}  // namespace group

namespace guild {
Bytes guild_query(uint32_t guild_id);
BodyResult cstring_body(std::string_view text);
BodyResult two_cstring_body(std::string_view first, std::string_view second);
BodyResult guild_motd(std::string_view text);
BodyResult guild_rank(uint32_t rank_id, uint32_t rights, std::string_view name);
BodyResult guild_set_public_note(std::string_view member, std::string_view note);
}  // namespace guild

}  // namespace quarnel_protocol::messages
