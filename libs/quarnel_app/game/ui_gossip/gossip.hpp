// The open gossip menu of an NPC: which NPC it belongs to, the NPC text it names with the greeting
// chosen from it, its options and quest rows; and every NPC text the server sent in this run of the
// program, so that a second visit needs no question.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quarnel_protocol/messages/gossip.hpp"

namespace quarnel_app::ui_gossip {

using GossipOption = quarnel_protocol::messages::gossip::GossipOption;
using GossipQuest = quarnel_protocol::messages::gossip::QuestOption;
using NpcTextBlock = quarnel_protocol::messages::gossip::NpcTextBlock;
using NpcTextBlocks = std::array<NpcTextBlock, 8>;

// The gender byte whose greeting is the female text; every other value reads the male text.
inline constexpr uint8_t kFemale = 1;

struct GossipState {
    std::optional<uint64_t> npc{};  // none: no menu open
    uint32_t text_id = 0;         // 0: the menu names no NPC text
    // None until the text is known and a greeting was chosen; the menu shows only then.
    std::optional<std::string> greeting{};
    std::vector<GossipOption> options{};
    std::vector<GossipQuest> quests{};
    // Never emptied: the texts outlive menus and sessions.
    std::unordered_map<uint32_t, NpcTextBlocks> texts{};

    // Replaces the menu whole; true when the NPC text must be asked for (not yet held).
    bool open_menu(uint64_t at, uint32_t text, std::vector<GossipOption> menu_options,
                   std::vector<GossipQuest> menu_quests, uint8_t gender);
    // Keeps the text and, when it is the open menu's and no greeting was chosen yet, chooses one.
    void text_arrived(uint32_t text, const NpcTextBlocks& blocks, uint8_t gender);
    // Chooses the greeting with a fresh draw; a text without a greeting for the gender ends the menu.
    void resolve_greeting(uint8_t gender);
    // The same with the draw `x` in [1, 2) given.
    void resolve_greeting_with(uint8_t gender, float x);
    // Forgets the menu; the texts stay.
    void clear();
    void clear_session() { clear(); }
};

// A draw in [1, 2) from this thread's generator: 23 random mantissa bits under the exponent of 1.0.
[[nodiscard]] float greeting_draw();

// The word the interface shows for an option's icon ("gossip" for icons it has no word for).
[[nodiscard]] std::string_view option_kind(uint8_t icon);
// A quest row the player already holds (icons 3 and 4).
[[nodiscard]] bool quest_active(uint32_t icon);
// Whether picking a quest row of that icon hands the quest in (icons 0, 3 and 4) rather than asking
// for its details.
[[nodiscard]] bool quest_pick_completes(uint32_t icon);

}  // namespace quarnel_app::ui_gossip
