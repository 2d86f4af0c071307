// The loot snapshots as the game side stores them: the open loot window's rows and the open
// group-loot rolls. The loot and roll functions and the item tooltips read them; scripts never
// write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::script::loot {

// One row of the loot window.
struct LootRow {
    std::optional<std::string> name{};     // with its random suffix; the money row: the amount as text
    std::optional<std::string> texture{};  // the money row: a coin icon
    std::optional<std::string> link{};     // none for the money row and until the template arrived
    std::optional<uint32_t> quality{};     // the money row: 0
    uint32_t quantity = 0;                 // the money row: 0
    uint32_t item_id = 0;
    uint32_t random_property = 0;  // the random-property (suffix) id, 0 for none
    bool coin = false;             // the row is money, not an item
    bool operator==(const LootRow&) const = default;
};

// The open loot window: its rows in slot order (the first is slot 1). A taken slot stays as none,
// so that later slots keep their numbers.
struct LootState {
    std::vector<std::optional<LootRow>> rows{};
    // The master looter's candidates; in a raid placed by sub-group, so there may be gaps (none).
    std::vector<std::optional<std::string>> candidates{};
    bool fishing = false;
    bool source_is_unit = false;  // a creature or a player: its portrait can be shown
    bool operator==(const LootState&) const = default;
};

// One open group-loot roll.
struct LootRollEntry {
    uint32_t roll_id = 0;
    std::optional<std::string> name{};  // none until the template has arrived
    std::optional<std::string> texture{};
    std::optional<std::string> link{};
    std::optional<uint32_t> quality{};
    uint32_t count = 1;
    uint32_t time_left_ms = 0;
    uint32_t item_id = 0;
    uint32_t random_property = 0;
    bool bind_on_pickup = false;
    bool operator==(const LootRollEntry&) const = default;
};

// The open group-loot rolls, in the order the game side stores them (empty: none).
struct LootRollsState {
    std::vector<LootRollEntry> rolls{};
    bool operator==(const LootRollsState&) const = default;
};

}  // namespace quarnel_ui::script::loot
