// The gossip window's functions: the readers answer from the stored menu, the verbs queue what the
// game side sends. Option numbers go through unchecked; quest numbers count within their kind and
// are queued as positions in the whole quest list, as the game side reads them.
#include "quarnel_ui/script/gossip/gossip.hpp"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::gossip {

namespace gossip_detail {

using char_stats::args::push_integer;

void push_text(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// Two results per row: a list too long for the stack is an error, not an overrun.
void reserve_pairs(lua_State* L, size_t rows, const char* function) {
    if (rows > size_t(LUAI_MAXCSTACK) / 2 || !lua_checkstack(L, int(rows * 2)))
        object::raise(L, fmt::format("{}: too many results ({})", function, std::min<size_t>(rows, 1u << 30)));
}

int get_gossip_text(lua_State* L) {
    std::optional<std::string> text;
    if (const model::ModelRef model = model::borrow(L); model->gossip) text = model->gossip->text;
    char_stats::args::push_optional_text(L, text);
    return 1;
}

// text1, type1, text2, type2, ...; nothing without a menu.
int get_gossip_options(lua_State* L) {
    std::vector<GossipOptionView> options;
    if (const model::ModelRef model = model::borrow(L); model->gossip) options = model->gossip->options;
    reserve_pairs(L, options.size(), "GetGossipOptions");
    for (const GossipOptionView& option : options) {
        push_text(L, option.text);
        push_text(L, option.kind);
    }
    return int(options.size() * 2);
}

// GetGossipAvailableQuests (flag 0) and GetGossipActiveQuests (flag 1): title, level per quest.
int get_gossip_quests(lua_State* L) {
    const bool active = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    std::vector<GossipQuestRow> quests;
    if (const model::ModelRef model = model::borrow(L); model->gossip) {
        for (const GossipQuestRow& quest : model->gossip->quests)
            if (quest.active == active) quests.push_back(quest);
    }
    reserve_pairs(L, quests.size(), active ? "GetGossipActiveQuests" : "GetGossipAvailableQuests");
    for (const GossipQuestRow& quest : quests) {
        push_text(L, quest.title);
        push_integer(L, quest.level);
    }
    return int(quests.size() * 2);
}

int select_gossip_option(lua_State* L) {
    const uint32_t option = char_stats::args::u32(L, 1);
    model::borrow_mut(L)->gossip_selects.push_back(option);
    return 0;
}

int close_gossip(lua_State* L) {
    model::borrow_mut(L)->gossip_close = true;
    return 0;
}

// SelectGossipAvailableQuest (flag 0) and SelectGossipActiveQuest (flag 1).
int select_gossip_quest(lua_State* L) {
    const bool active = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const uint64_t n = char_stats::args::non_negative(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    if (!model->gossip) return 0;
    if (const std::optional<uint32_t> position = quest_position(*model->gossip, active, n))
        model->gossip_quest_selects.push_back(*position);
    return 0;
}

}  // namespace gossip_detail

std::optional<uint32_t> quest_position(const GossipMenu& menu, bool active, uint64_t n) {
    if (n == 0) return std::nullopt;
    uint64_t seen = 0;
    for (size_t i = 0; i < menu.quests.size(); ++i) {
        if (menu.quests[i].active != active || ++seen != n) continue;
        // A menu holds far fewer than 2^32 quests; saturate rather than wrap onto a small number.
        return uint32_t(std::min<size_t>(i + 1, UINT32_MAX));
    }
    return std::nullopt;
}

Step install(lua_State* L) {
    using namespace gossip_detail;
    // Flag 1 binds a quest body to the active quests, 0 to the available ones.
    static constexpr std::array<FlaggedGlobal, 8> globals{{
        {"GetGossipText", &get_gossip_text, -1},
        {"GetGossipOptions", &get_gossip_options, -1},
        {"SelectGossipOption", &select_gossip_option, -1},
        {"CloseGossip", &close_gossip, -1},
        {"GetGossipAvailableQuests", &get_gossip_quests, 0},
        {"GetGossipActiveQuests", &get_gossip_quests, 1},
        {"SelectGossipAvailableQuest", &select_gossip_quest, 0},
        {"SelectGossipActiveQuest", &select_gossip_quest, 1},
    }};
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::gossip
