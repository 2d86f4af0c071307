// The battleground scoreboard functions: the readers answer from the stored scoreboard through its
// display order, SetBattlefieldScoreFaction reorders it and tells the interface on the next tick,
// and the two request functions count for the game side, which talks to the server.
#include "quarnel_ui/script/battlefield_score/battlefield_score.hpp"

#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/battlefield_queue/battlefield_queue.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/decimal_text.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::battlefield_score {

namespace battlefield_score_detail {

using battlefield_queue::index_argument;
using battlefield_queue::slot_index;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;

// Passes the length explicitly, so zero bytes inside the text survive, and an empty text reaches
// Lua as "" and not as nil.
void push_text(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// The row shown at a 1-based display position; null outside 1..number of rows. Positions after
// `visible` show the rows of the other factions.
const BattlefieldScoreRow* row_at(const ScoreBoard& board, int32_t position) {
    // Two bounds are checked: the position against the display order, then the row number found
    // there against the rows. With order {2, 0, 1} and three rows, position 1 shows rows[2] and
    // position 4 gives null.
    const std::optional<size_t> at = slot_index(position, board.order.size());
    if (!at || board.order[*at] >= board.scores.rows.size()) return nullptr;
    return &board.scores.rows[board.order[*at]];
}

int get_num_battlefield_scores(lua_State* L) {
    // Counts the rows that pass the faction filter, not all the stored ones, so
    // GetBattlefieldScore can still answer for positions above this number.
    push_integer(L, int64_t(model::borrow(L)->battlefield_score->board.visible));
    return 1;
}

// Returns nine values whether or not the row exists, so a script can unpack them the same way and
// test the name for nil.
int get_battlefield_score(lua_State* L) {
    const int32_t position = index_argument(L, 1, "Usage: GetBattlefieldScore(index)");
    const model::ModelRef model = model::borrow(L);
    const BattlefieldScoreRow* row = row_at(model->battlefield_score->board, position);
    if (!row) {
        lua_pushnil(L);
        // The six zeros stand in for the numbers from killing blows to rank; the nils around them
        // stand in for the name, race and class.
        for (int i = 0; i < 6; ++i) push_integer(L, 0);
        lua_pushnil(L);
        lua_pushnil(L);
        return 9;
    }
    push_text(L, row->name);
    push_integer(L, row->killing_blows);
    push_integer(L, row->honorable_kills);
    push_integer(L, row->deaths);
    push_integer(L, row->bonus_honor);
    push_integer(L, row->faction);
    push_integer(L, row->rank);
    push_optional_text(L, row->race);
    push_optional_text(L, row->class_name);
    return 9;
}

int get_battlefield_winner(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    const BattlefieldScores& scores = model->battlefield_score->board.scores;
    // A separate flag decides between the number and nil, so a stored winner of 0 is not mistaken
    // for an undecided match.
    if (scores.has_winner)
        push_integer(L, scores.winner);
    else
        lua_pushnil(L);
    return 1;
}

int set_battlefield_score_faction(lua_State* L) {
    // No argument, nil and anything number_of cannot read all mean every faction.
    const int64_t faction = binding_abi::absent_or_nil(L, 1) ? -1 : number_of(L, 1).value_or(-1);
    // Any other number leaves the filter, the order and the event queue untouched. 1.9 is
    // truncated to 1 and accepted, 2 is ignored, and the text "abc" has already become -1.
    if (faction < -1 || faction > 1) return 0;
    const model::ModelMut model = model::borrow_mut(L);
    ScoreBoard& board = model->battlefield_score->board;
    // The narrowing loses nothing, because the value is known to be -1, 0 or 1 here. The filter is
    // set before the rebuild, which orders the rows by it.
    board.faction_filter = int32_t(faction);
    board.rebuild();
    // Queued even when the filter is unchanged; the handlers run on the host's next tick.
    model->queued_events.emplace_back("UPDATE_BATTLEFIELD_SCORE", std::vector<types::ScriptValue>{});
    return 0;
}

int get_num_battlefield_stats(lua_State* L) {
    // Counts the column descriptions, which are stored apart from each row's own values.
    push_integer(L, int64_t(model::borrow(L)->battlefield_score->board.scores.columns.size()));
    return 1;
}

int get_battlefield_stat_info(lua_State* L) {
    const int32_t index = index_argument(L, 1, "Usage: GetBattlefieldStatInfo(index)");
    const model::ModelRef model = model::borrow(L);
    const std::vector<BattlefieldStatColumn>& columns = model->battlefield_score->board.scores.columns;
    const std::optional<size_t> at = slot_index(index, columns.size());
    // Three nils keep the result count the same as for a known column.
    if (!at) {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushnil(L);
        return 3;
    }
    push_text(L, columns[*at].text);
    push_text(L, columns[*at].icon);
    push_text(L, columns[*at].tooltip);
    return 3;
}

int get_battlefield_stat_data(lua_State* L) {
    constexpr std::string_view usage = "Usage: GetBattlefieldStatData(playerIndex, statIndex)";
    // Both arguments are checked before the model is borrowed, and either one raises the same
    // usage text.
    const int32_t position = index_argument(L, 1, usage);
    const int32_t stat = index_argument(L, 2, usage);
    const model::ModelRef model = model::borrow(L);
    const BattlefieldScoreRow* row = row_at(model->battlefield_score->board, position);
    // The bound is the row's own number of values, not the number of columns. A row with 2 values
    // answers 0 for statistic 3 even if three columns are described. A missing row is caught
    // first, so it is never dereferenced.
    const std::optional<size_t> at = row ? slot_index(stat, row->stats.size()) : std::nullopt;
    push_integer(L, at ? row->stats[*at] : 0);
    return 1;
}

int request_battlefield_score_data(lua_State* L) {
    // Only counts the call; the stored scores stay readable and unchanged until the game side
    // stores new ones.
    ++model::borrow_mut(L)->battlefield_score->score_requests;  // unsigned: wraps at 2^32
    return 0;
}

// A call made before there is a winner is dropped, not kept for later, so the script has to call
// again once the match is decided.
int leave_battlefield(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    // The battleground is left only once the match is over.
    if (model->battlefield_score->board.scores.has_winner) ++model->battlefield_score->leave_requests;
    return 0;
}

int get_battlefield_instance_run_time(lua_State* L) {
    // Returns the last stored value in milliseconds; it does not advance between two stores.
    push_integer(L, model::borrow(L)->battlefield_score->run_time_ms);
    return 1;
}

}  // namespace battlefield_score_detail

// Numbers and strings follow different rules for large values: the number 4294967297 keeps its low
// 32 bits and gives 1, while the string "4294967297" gives 4294967297. SetBattlefieldScoreFaction
// would therefore accept the first and ignore the second.
std::optional<int64_t> number_of(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: {
            const double x = lua_tonumber(L, index);
            constexpr double kTwo63 = 9223372036854775808.0;
            // The upper bound is strict because 2^63 itself does not fit a signed 64-bit integer.
            // NaN fails the first comparison and infinity fails the range, so both go to the
            // saturating conversion, as does a fraction such as 2.7, which gives 2.
            const bool whole = std::trunc(x) == x && x >= -kTwo63 && x < kTwo63;
            return whole ? int64_t(binding_abi::wrapping_i32(x)) : binding_abi::saturating_i64(x);
        }
        case LUA_TSTRING: {
            size_t length = 0;
            // The value is already a string, so this call does not convert it in place. The bytes
            // belong to Lua and are used only while the value is still on the stack.
            const char* bytes = lua_tolstring(L, index, &length);
            // Trimming comes first, so " 12.9 " is read as 12.9 and then truncated to 12.
            const std::optional<double> x = decimal_text(toc::trim(std::string_view(bytes, length)));
            if (!x) return std::nullopt;
            return binding_abi::saturating_i64(*x);
        }
        // Booleans, tables, nil and an absent argument end here; the caller chooses what none
        // means.
        default: return std::nullopt;
    }
}

Step install(lua_State* L) {
    using namespace battlefield_score_detail;
    // Each entry ties a Lua name to its function, so a new scoreboard function also needs a line
    // here before scripts can call it.
    static constexpr GlobalFunction functions[] = {
        {"GetNumBattlefieldScores", &get_num_battlefield_scores},
        {"GetBattlefieldScore", &get_battlefield_score},
        {"GetBattlefieldWinner", &get_battlefield_winner},
        {"SetBattlefieldScoreFaction", &set_battlefield_score_faction},
        {"GetNumBattlefieldStats", &get_num_battlefield_stats},
        {"GetBattlefieldStatInfo", &get_battlefield_stat_info},
        {"GetBattlefieldStatData", &get_battlefield_stat_data},
        {"RequestBattlefieldScoreData", &request_battlefield_score_data},
        {"LeaveBattlefield", &leave_battlefield},
        {"GetBattlefieldInstanceRunTime", &get_battlefield_instance_run_time},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::battlefield_score
