// The client requests that the world session and the writer both offer, with the same bodies from the
// same arguments: a holder of an authenticated session can act in the world before (or instead of)
// splitting it. Each request builds one body and hands it to the holder's common write path.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "quarnel_protocol/error.hpp"
#include "quarnel_protocol/messages/movement.hpp"
#include "quarnel_protocol/world/movement.hpp"

namespace quarnel_protocol::world::writer {

using messages::movement::MoveMode;
using messages::movement::SpeedKind;
using movement::Pose;
using wire::Vector3d;

// The acknowledgement opcode of a movement-mode change (rooting's carries the direction) and of a
// forced speed change.
uint16_t move_mode_opcode(MoveMode mode, bool applied);
uint16_t speed_ack_opcode(SpeedKind kind);

class ClientRequests {
public:
    virtual ~ClientRequests() = default;

    // The common write path of the holder: one frame, or the write error.
    virtual Result<void> send(uint16_t opcode, std::span<const uint8_t> body) = 0;
    // The holder's default chat language.
    [[nodiscard]] virtual uint32_t chat_language() const = 0;

    // Game objects and own movement.
    Result<void> gameobj_use(uint64_t object);
    Result<void> gameobject_query(uint32_t entry, uint64_t object);
    // The time is the client time now.
    Result<void> teleport_ack(uint64_t mover, uint32_t counter);
    // Movement block: the flags and the pose, client time, nothing else.
    Result<void> move_mode_ack(uint64_t mover, uint32_t counter, MoveMode mode, bool applied, uint32_t flags,
                               const Pose& pose);
    Result<void> worldport_ack();
    Result<void> set_active_mover(uint64_t mover);

    // Bank.
    Result<void> autobank_item(uint8_t bag, uint8_t slot);
    Result<void> buy_bank_slot(uint64_t banker);
    Result<void> banker_activate(uint64_t banker);
    Result<void> autostore_bank_item(uint8_t bag, uint8_t slot);

    // Say in the default chat language.
    Result<void> send_chat(std::string_view text);

    // Loot and death.
    Result<void> loot_money();
    Result<void> loot_release(uint64_t looted);
    Result<void> autostore_loot_item(uint8_t loot_slot);
    Result<void> loot(uint64_t looted);
    Result<void> corpse_query();
    Result<void> repop_request();
    Result<void> spirit_healer_activate(uint64_t healer);
    Result<void> self_res();

    // Group.
    Result<void> group_accept();
    Result<void> group_invite(std::string_view name);
    Result<void> group_disband();

    // Items and queries.
    Result<void> item_query(uint32_t entry, uint64_t item);
    Result<void> swap_inv_item(uint8_t source_slot, uint8_t destination_slot);
    Result<void> auto_equip_item(uint8_t bag, uint8_t slot);
    Result<void> open_item(uint8_t bag, uint8_t slot);
    Result<void> name_query(uint64_t player);
    Result<void> creature_query(uint32_t entry, uint64_t creature);

    // Quests.
    Result<void> quest_query(uint32_t quest_id);
    Result<void> questgiver_hello(uint64_t giver);
    Result<void> questlog_remove_quest(uint8_t log_slot);
    Result<void> questgiver_query_quest(uint64_t giver, uint32_t quest_id);
    Result<void> questgiver_accept_quest(uint64_t giver, uint32_t quest_id);
    Result<void> questgiver_status_query(uint64_t giver);
    Result<void> questgiver_choose_reward(uint64_t giver, uint32_t quest_id, uint32_t reward);
    Result<void> questgiver_complete_quest(uint64_t giver, uint32_t quest_id);
    Result<void> questgiver_request_reward(uint64_t giver, uint32_t quest_id);

    // Combat and spells.
    Result<void> attack_swing(uint64_t target);
    Result<void> cast_spell(uint32_t spell_id, std::optional<uint64_t> target);
    Result<void> cast_spell_at_dest(uint32_t spell_id, const Vector3d& point);
    Result<void> cast_spell_gameobject(uint32_t spell_id, uint64_t object);

    // Vendors.
    Result<void> repair_item(uint64_t vendor, uint64_t item);
    Result<void> buyback_item(uint64_t vendor, uint32_t buyback_slot);
    Result<void> list_inventory(uint64_t vendor);
    Result<void> buy_item_in_slot(uint64_t vendor, uint32_t entry, uint64_t bag, uint8_t slot, uint8_t count);
    Result<void> buy_item(uint64_t vendor, uint32_t entry, uint8_t count);
    Result<void> sell_item(uint64_t vendor, uint64_t item, uint8_t count);

    // Channels, time, cinematics, selection.
    // An empty password is an empty text.
    Result<void> join_channel(std::string_view channel, std::string_view password);
    Result<void> leave_channel(std::string_view channel);
    Result<void> query_time();
    Result<void> complete_cinematic();
    Result<void> set_selection(uint64_t target);

protected:
    ClientRequests() = default;
    ClientRequests(const ClientRequests&) = default;
    ClientRequests(ClientRequests&&) = default;
    ClientRequests& operator=(const ClientRequests&) = default;
    ClientRequests& operator=(ClientRequests&&) = default;

    // The shapes most bodies share.
    Result<void> send_empty(uint16_t opcode);
    Result<void> send_guid(uint16_t opcode, uint64_t guid);
    Result<void> send_u32(uint16_t opcode, uint32_t value);
    // A body built with texts: its refusal is returned and nothing is sent.
    Result<void> send_built(uint16_t opcode, Result<std::vector<uint8_t>> body);
};

}  // namespace quarnel_protocol::world::writer
