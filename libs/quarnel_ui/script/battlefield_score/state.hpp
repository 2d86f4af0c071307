// The battleground scoreboard as the game side stores it, with the display order and the faction
// filter the score functions read it through, and the refresh and leave requests they count.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::script::battlefield_score {

// One player's line of the scoreboard, as the server's PvP log sends it.
struct BattlefieldScoreRow {
    std::string name{};
    std::optional<std::string> race{};   // as the game side named it
    std::optional<std::string> class_name{};
    std::array<uint32_t, 8> stats{};     // the battleground's own statistics; unsent positions 0
    uint32_t killing_blows = 0;
    uint32_t honorable_kills = 0;
    uint32_t deaths = 0;
    uint32_t bonus_honor = 0;
    int32_t faction = -1;  // 0 Horde, 1 Alliance, -1 a race of neither
    int32_t rank = 0;
    bool operator==(const BattlefieldScoreRow&) const = default;
};

// One of the battleground's own statistic columns.
struct BattlefieldStatColumn {
    std::string text{};
    std::string icon{};
    std::string tooltip{};
    bool operator==(const BattlefieldStatColumn&) const = default;
};

// The snapshot the game side stores, replaced whole.
struct BattlefieldScores {
    std::vector<BattlefieldScoreRow> rows{};  // in the server's order
    std::vector<BattlefieldStatColumn> columns{};
    bool has_winner = false;  // the match is over
    uint8_t winner = 0;       // the winning side as sent; 0 while there is none
    bool operator==(const BattlefieldScores&) const = default;
};

// The scoreboard as the Lua functions read it: the stored rows through a display order in which the
// filter's faction comes first.
struct ScoreBoard {
    BattlefieldScores scores{};
    std::vector<size_t> order{};  // positions into scores.rows, a permutation of all of them
    size_t visible = 0;           // rows the interface is told about
    int32_t faction_filter = -1;  // -1 all factions, else 0 or 1

    // Recounts `visible` and sorts `order` again from the rows and the current filter: rows of the
    // filter's faction first, then by killing blows (more first), deaths (fewer first), bonus
    // honour (more first) and name (byte order); rows equal in all of these keep their stored order.
    void rebuild();
};

// Everything the score functions read and write in the script model.
struct BattlefieldScoreState {
    ScoreBoard board{};
    uint32_t run_time_ms = 0;
    uint32_t score_requests = 0;  // RequestBattlefieldScoreData calls not yet taken
    uint32_t leave_requests = 0;  // LeaveBattlefield calls after the match, not yet taken
};

}  // namespace quarnel_ui::script::battlefield_score
