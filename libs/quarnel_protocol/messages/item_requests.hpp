// Bodies of the client messages of items, quests, trade, combat, gossip, the social lists and spells,
// with the spell-target block that item uses and casts share.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quarnel_protocol/messages/body.hpp"

namespace quarnel_protocol::messages {

using body::BodyResult;
using body::Bytes;
using wire::Vector3d;

namespace spells {
enum class CorpseTarget : uint8_t { Ally = 0, Enemy = 1 };

// Spell-target flags: exactly one kind per block, never combined.
inline constexpr uint16_t kTargetNone = 0x0000;
inline constexpr uint16_t kTargetUnit = 0x0002;
inline constexpr uint16_t kTargetItem = 0x0010;
inline constexpr uint16_t kTargetSource = 0x0020;
inline constexpr uint16_t kTargetDest = 0x0040;
inline constexpr uint16_t kTargetCorpseEnemy = 0x0200;
inline constexpr uint16_t kTargetObject = 0x0800;
inline constexpr uint16_t kTargetCorpseAlly = 0x8000;

// u32 spell id, then flags 0x0002 and the packed GUID with a target, flags 0 alone without.
Bytes cast_spell(uint32_t spell_id, std::optional<uint64_t> target);
Bytes cancel_aura(uint32_t spell_id);
Bytes cast_spell_item(uint32_t spell_id, uint64_t item);
Bytes cast_spell_corpse(uint32_t spell_id, CorpseTarget kind, uint64_t corpse);
Bytes cast_spell_at_dest(uint32_t spell_id, const Vector3d& point);
Bytes cast_spell_at_source(uint32_t spell_id, const Vector3d& point);
Bytes cast_spell_gameobject(uint32_t spell_id, uint64_t object);
}  // namespace spells

namespace items {
// What an item use is aimed at; the alternative's index is the variant's number.
struct SelfImplicit {};
struct UnitTarget { uint64_t guid = 0; };
struct ObjectTarget { uint64_t guid = 0; };
struct DestTarget { Vector3d point; };
struct ItemTarget { uint64_t guid = 0; };
struct SourceTarget { Vector3d point; };
struct CorpseTargetOf { spells::CorpseTarget kind = spells::CorpseTarget::Ally; uint64_t guid = 0; };
using UseItemTarget =
    std::variant<SelfImplicit, UnitTarget, ObjectTarget, DestTarget, ItemTarget, SourceTarget, CorpseTargetOf>;

Bytes item_query(uint32_t entry, uint64_t guid);
Bytes split_item(uint8_t source_bag, uint8_t source_slot, uint8_t destination_bag, uint8_t destination_slot,
                 uint8_t count);
// Bag, slot, count, then three zero bytes.
Bytes destroy_item(uint8_t bag, uint8_t slot, uint8_t count);
Bytes swap_inv_item(uint8_t source_slot, uint8_t destination_slot);
Bytes auto_store_bag_item(uint8_t source_bag, uint8_t source_slot, uint8_t destination_bag);
// Bag, slot, spell index, then the spell-target block of the target.
Bytes use_item(uint8_t bag, uint8_t slot, uint8_t spell_index, const UseItemTarget& target);
Bytes swap_item(uint8_t destination_bag, uint8_t destination_slot, uint8_t source_bag, uint8_t source_slot);
}  // namespace items

namespace quest::log {
Bytes quest_query(uint32_t quest_id);
Bytes questlog_remove_quest(uint8_t log_slot);
}  // namespace quest::log

namespace quest::giver {
Bytes questgiver_query_quest(uint64_t giver, uint32_t quest_id);
// The quest-giver bodies of the GUID-and-u32 shape: the giver, the quest id.
Bytes guid_quest(uint64_t giver, uint32_t quest_id);
Bytes questgiver_choose_reward(uint64_t giver, uint32_t quest_id, uint32_t reward);
}  // namespace quest::giver

namespace trade {
Bytes accept_trade();
}  // namespace trade

namespace attack {
Bytes attack_swing(uint64_t target);
}  // namespace attack

namespace gossip {
Bytes gossip_hello(uint64_t npc);
Bytes npc_text_query(uint32_t text_id, uint64_t npc);
// NPC, option index, and the code with its NUL only when a code is given.
BodyResult gossip_select_option(uint64_t npc, uint32_t option, std::optional<std::string_view> code);
}  // namespace gossip

namespace social {
struct WhoRequest {
    uint32_t level_min = 0;
    uint32_t level_max = 0;
    std::string player_name;
    std::string guild_name;
    uint32_t race_mask = 0;
    uint32_t class_mask = 0;
    std::vector<uint32_t> zones;              // only the first kWhoZones are sent
    std::vector<std::string> search_terms;    // only the first kWhoTerms are sent
};
inline constexpr size_t kWhoZones = 10;
inline constexpr size_t kWhoTerms = 4;

BodyResult cstring_body(std::string_view text);
BodyResult add_friend(std::string_view name);
BodyResult set_looking_for_group(const std::array<uint32_t, 3>& slots, std::string_view comment);
BodyResult who(const WhoRequest& request);
}  // namespace social

}  // namespace quarnel_protocol::messages
