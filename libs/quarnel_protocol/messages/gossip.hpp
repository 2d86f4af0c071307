// Conversations with non-player characters and interactive objects: gossip menus and their point of
// interest, NPC greeting texts and the choice of one, trainers, flight masters, game-object
// templates and animations, and readable page text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::gossip {

struct GossipOption { uint32_t index = 0; uint8_t icon = 0; bool coded = false; std::string text; };
struct QuestOption { uint32_t quest = 0, icon = 0, level = 0; std::string title; };
struct GossipMenu { uint64_t npc = 0; uint32_t text_id = 0; std::vector<GossipOption> options; std::vector<QuestOption> quests; };
struct GossipPoi { uint32_t flags = 0; float x = 0, y = 0; uint32_t icon = 0, data = 0; std::string name; };

// One greeting variant: the male and the female text and how likely it is.
struct NpcTextBlock { std::string first, second; float probability = 0; };
struct NpcText { uint32_t id = 0; std::array<NpcTextBlock, 8> blocks; };

// Picks one greeting: blocks whose text for the gender is empty take no part; the rest are chosen
// by their probabilities with `u`, a float uniform in [1, 2) (the caller's random bits under the
// exponent of 1.0). Nothing when no block takes part or a sum is not a number.
std::optional<std::string> select_greeting(std::span<const NpcTextBlock> blocks, bool female, float u);

struct TrainerSpell {
    uint32_t spell = 0;
    uint8_t state = 0;
    uint32_t cost = 0;
    uint8_t required_level = 0;
    uint32_t required_skill = 0, required_skill_value = 0, previous_spell = 0, required_spell = 0, extra = 0;
    bool can_learn_first_profession = false, first_profession_rank = false;
};
struct TrainerList { uint64_t trainer = 0; uint32_t trainer_type = 0; std::vector<TrainerSpell> spells; std::string title; };
struct TrainerBuySucceeded { uint64_t trainer = 0; uint32_t spell = 0; };
struct TrainerBuyFailed { uint64_t trainer = 0; uint32_t spell = 0, error = 0; };

// Bit b of mask word w: node 32·w + b is known. With the show flag 0 everything else is 0.
struct TaxiNodes { uint32_t show = 0; uint64_t flight_master = 0; uint32_t current_node = 0; std::array<uint32_t, 8> mask{}; };
struct TaxiNodeStatus { uint64_t flight_master = 0; uint8_t status = 0; };
struct ActivateTaxiReply { uint32_t reply = 0; };

struct GameObjectTemplate { uint32_t type = 0, display_id = 0; std::string name; std::array<uint32_t, 24> data{}; };
struct GameObjectQueryResponse { uint32_t entry = 0; std::optional<GameObjectTemplate> info; };
struct GameObjectCustomAnim { uint64_t guid = 0; uint32_t animation = 0; };
struct GameObjectDespawnAnim { uint64_t guid = 0; };
struct PageText { uint32_t id = 0; std::string text; uint32_t next = 0; };

ParseResult<PageText> read_page_text_query_response(wire::ReadCursor& c);
ParseResult<GameObjectQueryResponse> read_gameobject_query_response(wire::ReadCursor& c);
ParseResult<GameObjectCustomAnim> read_gameobject_custom_anim(wire::ReadCursor& c);
ParseResult<GossipMenu> read_gossip_message(wire::ReadCursor& c);
ParseResult<NpcText> read_npc_text_update(wire::ReadCursor& c);
ParseResult<TaxiNodes> read_show_taxi_nodes(wire::ReadCursor& c);
ParseResult<TaxiNodeStatus> read_taxi_node_status(wire::ReadCursor& c);
ParseResult<ActivateTaxiReply> read_activate_taxi_reply(wire::ReadCursor& c);
ParseResult<TrainerList> read_trainer_list(wire::ReadCursor& c);
ParseResult<TrainerBuySucceeded> read_trainer_buy_succeeded(wire::ReadCursor& c);
ParseResult<TrainerBuyFailed> read_trainer_buy_failed(wire::ReadCursor& c);
ParseResult<GameObjectDespawnAnim> read_gameobject_despawn_anim(wire::ReadCursor& c);
ParseResult<GossipPoi> read_gossip_poi(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::gossip
