// The quest scenes' world: the quests the server knows (their templates, as the quest query answers
// them), the items their objectives and rewards name, and the quest-log slots of the player's fields.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "tests/fixtures/installation/unit_bag_addon.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::testing::quest_scene {

// The quests: the fixture's zones 1 (Green Hollow) and 2 (Pond Shore) and its quest sort 1 (Epic).
inline constexpr uint32_t kBoarHunt = 3101, kReeds = 3102, kLetter = 3103;
inline constexpr uint32_t kGreenHollow = 1, kPondShore = 2, kEpicSort = uint32_t(-1);
// The items: the reeds the gathering asks for, a wolf's pelt and fang, and the gathering's reward.
inline constexpr uint32_t kReed = 2330, kPelt = 2331, kFang = 2332, kHat = 2333;
inline constexpr uint16_t kQuestLogField = 198;  // three words a slot: quest, counters and state, timer

inline quarnel_protocol::messages::quest::QuestTemplate quest_template(uint32_t id) {
    quarnel_protocol::messages::quest::QuestTemplate q;
    q.id = id;
    switch (id) {
        case kBoarHunt:
            q.level = 5, q.zone_or_sort = kGreenHollow, q.title = "Boar Trouble";
            q.details_text = "The boars trample the fields.";
            q.objectives_text = "Drive off three boars.";
            q.objectives[0].creature_or_go = addon_scene::kBoarEntry, q.objectives[0].required_count = 3;
            break;
        case kReeds:
            q.level = 6, q.zone_or_sort = kPondShore, q.title = "Reeds for the Thatch";
            q.details_text = "The roof leaks.";
            q.objectives_text = "Bring five reeds.";
            q.objectives[0].item_id = kReed, q.objectives[0].item_count = 5;
            q.reward_items[0] = kHat, q.reward_items[1] = 1;
            break;
        default:
            q.level = 4, q.zone_or_sort = kEpicSort, q.title = "A Letter Home";
            q.details_text = "Take the letter to the mill.";
            break;
    }
    return q;
}

// The item templates the scenes know; none for any other entry.
inline std::optional<quarnel_fixtures::world::ItemAnswer> item_template(uint32_t entry) {
    namespace inst = quarnel_fixtures::installation;
    quarnel_fixtures::world::ItemAnswer a;
    a.entry = entry;
    switch (entry) {
        case kReed: a.name = "Pond Reed", a.stackable = 20, a.display = inst::kItemIconDisplays[2]; break;
        case kPelt: a.name = "Dusk Wolf Pelt", a.stackable = 10, a.display = inst::kItemIconDisplays[0]; break;
        case kFang:  // binds when picked up
            a.name = "Moonlit Fang", a.quality = 3, a.bonding = 1, a.display = inst::kItemIconDisplays[1];
            break;
        case kHat: a.name = "Thatcher's Hat", a.quality = 2, a.inventory_type = 1, a.display = inst::kItemIconDisplays[3]; break;
        default: return std::nullopt;
    }
    return a;
}

// One quest-log slot's three words among the player's fields.
inline void put_quest_slot(::road_test::UnitFields& fields, uint8_t slot, uint32_t quest, uint32_t counters_and_state = 0) {
    const uint16_t at = uint16_t(kQuestLogField + 3 * slot);
    fields.emplace_back(at, quest);
    fields.emplace_back(uint16_t(at + 1), counters_and_state);
    fields.emplace_back(uint16_t(at + 2), 0);
}

// Answers a quest query with the quest's template; whether the message was one. `asked` notes the id.
template <class Note>
bool answer_quest_query(addon_scene::WorldPeer& s, uint16_t op, const std::vector<uint8_t>& body, Note&& asked) {
    if (op != addon_scene::kQuestQueryOpcode) return false;
    const uint32_t quest = addon_scene::body_u32(body).value_or(0);
    asked(quest);
    s.send(addon_scene::kQuestQueryResponseOpcode, addon_scene::quest_template_answer(quest_template(quest)));
    return true;
}

}  // namespace quarnel_app::testing::quest_scene
