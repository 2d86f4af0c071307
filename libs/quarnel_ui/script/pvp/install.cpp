// The PvP and honour Lua functions. The statistics copy their snapshot out of the model before
// pushing; the title and name functions release the model before reading the global strings.
#include "quarnel_ui/script/pvp/pvp.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"
#include "quarnel_ui/script/unit/resolve.hpp"

namespace quarnel_ui::script::pvp {

namespace pvp_lua {

// The temporary borrow ends once the optional has been copied, so callers keep no reference into
// the model.
std::optional<HonorStats> stored_honor(lua_State* L) { return model::borrow(L)->pvp->honor; }
std::optional<InspectHonorStats> stored_inspect_honor(lua_State* L) { return model::borrow(L)->pvp->inspect_honor; }

// Pushes each value as a Lua integer; returns their count.
template <class... T>
int push_integers(lua_State* L, T... values) {
    (lua_pushinteger(L, lua_Integer(values)), ...);
    // The comma fold pushes left to right, so the argument order is the order of the Lua results.
    return int(sizeof...(T));
}

int toggle_pvp(lua_State* L) {
    // Counted rather than flagged: two calls before the next take_pvp_toggles arrive there as 2.
    ++model::borrow_mut(L)->pvp->pvp_toggles;
    return 0;
}

int get_pvp_session_stats(lua_State* L) {
    // Without a stored snapshot the default one stands in, so scripts get zeros instead of nil.
    const HonorStats s = stored_honor(L).value_or(HonorStats{});
    return push_integers(L, s.session_hk, s.session_dk);
}

int get_pvp_yesterday_stats(lua_State* L) {
    const HonorStats s = stored_honor(L).value_or(HonorStats{});
    return push_integers(L, s.yesterday_hk, s.yesterday_dk, s.yesterday_contribution);
}

int get_pvp_this_week_stats(lua_State* L) {
    const HonorStats s = stored_honor(L).value_or(HonorStats{});
    return push_integers(L, s.this_week_hk, s.this_week_contribution);
}

int get_pvp_last_week_stats(lua_State* L) {
    const HonorStats s = stored_honor(L).value_or(HonorStats{});
    return push_integers(L, s.last_week_hk, s.last_week_dk, s.last_week_contribution, s.last_week_rank);
}

// Ranks below 5 are not titles worth showing as the lifetime best.
int get_pvp_lifetime_stats(lua_State* L) {
    const HonorStats s = stored_honor(L).value_or(HonorStats{});
    // A highest rank of 4 is reported as 0, while 5 stays 5; the number is not shifted down as in
    // get_pvp_rank_info.
    const uint32_t highest = s.lifetime_highest_rank >= 5 ? s.lifetime_highest_rank : 0;
    return push_integers(L, s.lifetime_hk, s.lifetime_dk, highest);
}

int get_pvp_rank_progress(lua_State* L) {
    const HonorStats s = stored_honor(L).value_or(HonorStats{});
    lua_pushnumber(L, rank_progress(s.rank_bar));
    return 1;
}

// The team of GetPVPRankInfo's second argument: a number as given, a unit token's player, or the
// player's own team.
int64_t team_arg(lua_State* L, int index) {
    const int type = lua_type(L, index);
    // Numeric strings are caught before the token branch, so "1" means team 1 and not a unit
    // called "1".
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, index))) {
        return binding_abi::saturating_i64(double(lua_tonumber(L, index)));
    }
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        const std::string token(bytes, length);
        // The token check can raise, so it comes before the borrow below.
        object::value_or_raise(L, unit::check_unit_token(std::string_view(token)));
        const model::ModelRef model = model::borrow(L);
        const unit::UnitState* state = model->unit(token);
        // An unknown unit or a non-player gives team 0, which still forms a valid title key such
        // as PVP_RANK_5_0.
        return state && state->is_player ? unit_pvp_team(*state) : 0;
    }
    // Reached for a missing or nil argument and for every other type that is neither number nor
    // string.
    const model::ModelRef model = model::borrow(L);
    const unit::UnitState* player = model->unit("player");
    return player ? unit_pvp_team(*player) : 0;
}

int get_pvp_rank_info(lua_State* L) {
    const int type = lua_type(L, 1);
    if (type != LUA_TNUMBER && !(type == LUA_TSTRING && lua_isnumber(L, 1))) {
        object::raise(L, "Usage: GetPVPRankInfo(rank [, unit])");
    }
    // Truncation goes toward zero: 5.9 asks for rank 5, and 0.9 becomes 0 and is out of range.
    const double rank = std::trunc(double(lua_tonumber(L, 1)));  // NaN fails the range below
    // Read before the range test, so a bad unit token raises even when the rank is out of range.
    // The borrows inside team_arg have ended by its return, leaving the model free for the title
    // lookup.
    const int64_t team = team_arg(L, 2);
    // The range is tested on the double because converting one that does not fit uint32_t is
    // undefined.
    if (rank >= 1.0 && rank <= 18.0) {
        const auto whole = uint32_t(rank);
        if (std::optional<std::string> title = rank_title_ungendered(L, whole, team)) {
            lua_pushlstring(L, title->data(), title->size());
            // Ranks 5-18 number 1-14; the four below them -4 to -1.
            lua_pushinteger(L, whole >= 5 ? lua_Integer(whole) - 4 : lua_Integer(whole) - 5);
            return 2;
        }
    }
    // Shared by ranks outside 1-18 and by ranks whose title global is missing or empty.
    lua_pushnil(L);
    lua_pushinteger(L, 0);
    return 2;
}

int unit_pvp_rank(lua_State* L) {
    const std::string token = unit::bindings::required_unit(L, 1, "Usage: UnitPVPRank(\"unit\")");
    unit::bindings::check_token(L, token);
    const model::ModelRef model = model::borrow(L);
    const unit::UnitState* state = model->unit(token);
    // The rank goes out as stored, without the shift get_pvp_rank_info applies to its second
    // result; an unknown unit gives 0.
    lua_pushinteger(L, state ? state->pvp_rank : 0);
    return 1;
}

int unit_pvp_name(lua_State* L) {
    const std::string token = unit::bindings::required_unit(L, 1, "Usage: UnitPVPName(\"unit\")");
    unit::bindings::check_token(L, token);
    // Holds a copy, since the pointer from the model must not be used after the borrow ends.
    std::optional<unit::UnitState> state;
    uint32_t level = 0;
    {
        // The block limits the borrow: pvp_name reads globals, which may run metamethods that need
        // the model free.
        const model::ModelRef model = model::borrow(L);
        if (const unit::UnitState* found = model->unit(token)) state = *found;
        level = player_level(*model);
    }
    if (!state || !state->name) {
        lua_pushnil(L);
        return 1;
    }
    const std::string name = pvp_name(L, *state, *state->name, level);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// One request until the game side stores an answer, present or absent.
int request_inspect_honor_data(lua_State* L) {
    model::ModelMut model = model::borrow_mut(L);
    PvpState& pvp = model->pvp;
    // Repeated calls count once while an answer is stored or awaited. Storing an absent answer
    // clears both conditions, so the next call counts again.
    if (!pvp.inspect_honor && !pvp.inspect_honor_pending) {
        ++pvp.inspect_honor_requests;
        pvp.inspect_honor_pending = true;
    }
    return 0;
}

int has_inspect_honor_data(lua_State* L) {
    // An absent answer and one still awaited both read as nil here.
    const bool stored = stored_inspect_honor(L).has_value();
    if (stored) {
        lua_pushinteger(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int get_inspect_honor_data(lua_State* L) {
    // Zeros come back when nothing is stored, so scripts need has_inspect_honor_data to tell that
    // from real zeros.
    const InspectHonorStats s = stored_inspect_honor(L).value_or(InspectHonorStats{});
    return push_integers(L, s.today_hk, s.today_dk, s.yesterday_hk, s.yesterday_honor, s.this_week_hk,
                         s.this_week_honor, s.last_week_hk, s.last_week_honor, s.last_week_standing, s.lifetime_hk,
                         s.lifetime_dk, s.lifetime_highest_rank);
}

int get_inspect_pvp_rank_progress(lua_State* L) {
    const InspectHonorStats s = stored_inspect_honor(L).value_or(InspectHonorStats{});
    lua_pushnumber(L, rank_progress(s.rank_bar));
    return 1;
}

}  // namespace pvp_lua

Step install(lua_State* L) {
    static constexpr GlobalFunction globals[] = {
        {"TogglePVP", &pvp_lua::toggle_pvp},
        {"GetPVPSessionStats", &pvp_lua::get_pvp_session_stats},
        {"GetPVPYesterdayStats", &pvp_lua::get_pvp_yesterday_stats},
        {"GetPVPThisWeekStats", &pvp_lua::get_pvp_this_week_stats},
        {"GetPVPLastWeekStats", &pvp_lua::get_pvp_last_week_stats},
        {"GetPVPLifetimeStats", &pvp_lua::get_pvp_lifetime_stats},
        {"GetPVPRankProgress", &pvp_lua::get_pvp_rank_progress},
        {"GetPVPRankInfo", &pvp_lua::get_pvp_rank_info},
        {"UnitPVPRank", &pvp_lua::unit_pvp_rank},
        {"UnitPVPName", &pvp_lua::unit_pvp_name},
        {"RequestInspectHonorData", &pvp_lua::request_inspect_honor_data},
        {"HasInspectHonorData", &pvp_lua::has_inspect_honor_data},
        {"GetInspectHonorData", &pvp_lua::get_inspect_honor_data},
        {"GetInspectPVPRankProgress", &pvp_lua::get_inspect_pvp_rank_progress},
    };
    return set_global_functions(L, globals);
}

}  // namespace quarnel_ui::script::pvp

namespace quarnel_ui::script {

// Passing no value drops the snapshot, and the statistics functions return zeros again.
void UiScript::set_honor(std::optional<pvp::HonorStats> stats) { model_mut()->pvp->honor = stats; }

void UiScript::set_inspect_honor(std::optional<pvp::InspectHonorStats> stats) {
    model::ModelMut model = model_mut();
    model->pvp->inspect_honor = stats;
    // Cleared for an absent answer too; otherwise request_inspect_honor_data would stay blocked
    // after it.
    model->pvp->inspect_honor_pending = false;
}

// Adds to the counter TogglePVP uses, so toggles from the host and from scripts are taken as one
// sum.
void UiScript::queue_pvp_toggle() { ++model_mut()->pvp->pvp_toggles; }

// Reads and resets under one borrow, so a toggle is handed out once.
uint32_t UiScript::take_pvp_toggles() { return std::exchange(model_mut()->pvp->pvp_toggles, 0); }

// Leaves the pending flag set: taking a request does not allow another, only set_inspect_honor
// does.
uint32_t UiScript::take_inspect_honor_requests() { return std::exchange(model_mut()->pvp->inspect_honor_requests, 0); }

std::optional<std::string> UiScript::pvp_rank_title(uint8_t rank, uint8_t team, bool female) {
    // Outside any host function: a raising global read (a metamethod, memory) answers no title.
    std::optional<std::string> title;
    // The title is written through the captured reference, so it outlives the protected call; the
    // result only tells whether the read finished.
    const Step read = protect(lua(), [&title, rank, team, female](lua_State* L) {
        title = pvp::rank_title_gendered(L, rank, team, female);
    });
    return read ? title : std::nullopt;
}

}  // namespace quarnel_ui::script
