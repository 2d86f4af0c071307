// The loot snapshots as the game side stores them: the open loot window's rows and the open
// group-loot rolls. The item tooltips read them; nothing here is written by scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::script::loot {

// One row of the loot window.
struct LootRow {
    std::optional<std::string> name{};
    std::optional<uint32_t> quality{};
    uint32_t item_id = 0;
    uint32_t random_property = 0;  // the random-property (suffix) id, 0 for none
    bool coin = false;             // the row is money, not an item
    bool operator==(const LootRow&) const = default;
};

// The open loot window: its rows in slot order (the first is slot 1), an empty slot as none.
struct LootState {
    std::vector<std::optional<LootRow>> rows{};
    bool operator==(const LootState&) const = default;
};

// One open group-loot roll.
struct LootRollEntry {
    uint32_t roll_id = 0;
    std::optional<std::string> name{};
    std::optional<uint32_t> quality{};
    uint32_t item_id = 0;
    uint32_t random_property = 0;
    bool operator==(const LootRollEntry&) const = default;
};

// The open group-loot rolls, in the order the game side stores them (empty: none).
struct LootRollsState {
    std::vector<LootRollEntry> rolls{};
    bool operator==(const LootRollsState&) const = default;
};

}  // namespace quarnel_ui::script::loot
