/*
 * Keeps one open gossip menu and finds its greeting, either at once from a text already held or
 * later when the text arrives. open_menu stores the menu and tells the caller whether to ask for
 * the text; text_arrived completes the waiting menu. Both paths end in resolve_greeting_with,
 * which closes the menu if no greeting can be chosen.
 */
#include "quarnel_app/game/ui_gossip/gossip.hpp"

#include <array>
#include <bit>
#include <random>
#include <utility>

#include "engine/core/log.hpp"

namespace quarnel_app::ui_gossip {

bool GossipState::open_menu(uint64_t at, uint32_t text, std::vector<GossipOption> menu_options,
                            std::vector<GossipQuest> menu_quests, uint8_t gender) {
    npc = at;
    text_id = text;
    options = std::move(menu_options);
    quests = std::move(menu_quests);
    // text_arrived chooses only while the greeting is empty, so one left from the previous menu
    // would block the new choice.
    greeting.reset();
    // A menu naming no text has nothing to wait for: it shows with an empty greeting.
    if (text == 0) {
        greeting.emplace();
        return false;
    }
    if (texts.contains(text)) {
        // This may clear the menu, so a false result does not promise that `npc` is still set.
        resolve_greeting(gender);
        return false;
    }
    return true;
}

void GossipState::text_arrived(uint32_t text, const NpcTextBlocks& blocks, uint8_t gender) {
    texts.insert_or_assign(text, blocks);
    // A late answer for an earlier menu is only stored, and a repeated answer does not draw a
    // second greeting.
    if (npc && text_id == text && !greeting) resolve_greeting(gender);
}

void GossipState::resolve_greeting(uint8_t gender) { resolve_greeting_with(gender, greeting_draw()); }

void GossipState::resolve_greeting_with(uint8_t gender, float x) {
    const auto it = texts.find(text_id);
    std::optional<std::string> chosen;
    if (it != texts.end())
        chosen = quarnel_protocol::messages::gossip::select_greeting(it->second, gender == kFemale, x);
    if (chosen) {
        greeting = std::move(chosen);
        return;
    }
    // Logged before clear(), which sets `text_id` to 0.
    engine::log::debug("ui_gossip: missing gossip text (id {}) — ending the interaction", text_id);
    clear();
}

void GossipState::clear() {
    npc.reset();
    text_id = 0;
    greeting.reset();
    options.clear();
    quests.clear();
}

float greeting_draw() {
    thread_local std::mt19937 generator{std::random_device{}()};
    // 0x3F800000 is the bit pattern of 1.0f. Mantissa bits 0 give 1.0, 0x400000 gives 1.5, and all
    // ones stay just below 2.
    return std::bit_cast<float>(0x3F800000u | (uint32_t(generator()) & 0x7FFFFFu));
}

std::string_view option_kind(uint8_t icon) {
    static constexpr std::array<std::string_view, 11> kKinds = {
        "gossip", "vendor", "taxi", "trainer", "healer", "binder", "banker", "petition", "tabard", "battlemaster",
        "auctioneer"};
    // The icon is the index, so the order of the words matters: 6 gives "banker", 11 and above
    // give "gossip".
    return icon < kKinds.size() ? kKinds[icon] : kKinds[0];
}

bool quest_active(uint32_t icon) { return icon == 3 || icon == 4; }

bool quest_pick_completes(uint32_t icon) { return icon == 0 || quest_active(icon); }

}  // namespace quarnel_app::ui_gossip
