// The chat lines of roll outcomes: choices and dice throws, the winner and "everyone passed", each
// with the item's link, written as loot lines once the item record and the player's name are known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_app/session/items/enchant_lines.hpp"
#include "quarnel_app/interface/ui_loot_roll/state.hpp"

namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}

namespace quarnel_app::ui_loot_roll {

// What a line is resolved from: item records and player names (each asked for once when missing),
// the player's own GUID, the random-property names and the "showLootSpam" setting.
struct LineSources {
    const items::Items& items;
    const names::NameCache& names;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    std::optional<uint64_t> self;
    items::RollCatalogs catalogs;
    bool show_loot_spam = true;
};

// "|c<quality colour>|Hitem:<item>:0:<random property>:0|h[<name>]|h|r".
[[nodiscard]] std::string roll_link(uint32_t item, uint32_t random_property, std::string_view name, uint32_t quality);

// A line's fate this frame: its text, no text at all (a choice or throw with the loot spam off), or
// a wait for a record or a name.
struct LineText {
    enum class Verdict : uint8_t { Write, Silent, Wait };
    Verdict verdict = Verdict::Wait;
    std::string text;
};
[[nodiscard]] LineText line_text(const PendingLine& line, const LineSources& from);

// One frame's pass over the waiting lines, in order: the written ones go to the chat as loot lines,
// the waiting ones stay in their order until they have been tried in kLineAttempts frames.
void write_lines(LootRolls& rolls, const LineSources& from, ui_chat::feed::ChatLog& chat);

}  // namespace quarnel_app::ui_loot_roll
