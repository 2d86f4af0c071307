// The PvP texts: rank titles, medals and the civilian title from the served game's global strings,
// read at the time of each call, and the PvP-decorated unit name built from them.
#include "quarnel_ui/script/pvp/pvp.hpp"

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/unit/bindings.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_ui::script::pvp {

namespace names_detail {

// The level difference below which a unit still counts as a worthy foe (the quest green range).
uint32_t gray_level(uint32_t player_level) { return unit::bindings::green_range(player_level); }

std::string plain_key(uint32_t rank, int64_t team) { return fmt::format("PVP_RANK_{}_{}", rank, team); }

// The template with "%s" taking the title, then the name, then nothing; "%%" gives "%"; any other
// "%" stays as written, a last one too.
std::string fill_pvp_name(std::string_view pattern, std::string_view title, std::string_view name) {
    const std::string_view args[] = {title, name};
    size_t next = 0;
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        const char conversion = pattern[++i];
        if (conversion == 's') {
            if (next < std::size(args)) out += args[next];
            ++next;
        } else if (conversion == '%') {
            out += '%';
        } else {
            out += c;
            out += conversion;
        }
    }
    return out;
}

}  // namespace names_detail

std::optional<std::string> global_string(lua_State* L, std::string_view key) {
    lua_pushlstring(L, key.data(), key.size());
    lua_gettable(L, LUA_GLOBALSINDEX);
    std::optional<std::string> text;
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, -1, &length);  // the copy on the stack converts, not the global
        if (length > 0) text.emplace(bytes, length);
    }
    lua_pop(L, 1);
    return text;
}

std::optional<std::string> rank_title_gendered(lua_State* L, uint32_t rank, int64_t team, bool female) {
    const std::string plain = names_detail::plain_key(rank, team);
    if (female) {
        if (std::optional<std::string> title = global_string(L, plain + "_FEMALE")) return title;
    }
    return global_string(L, plain);
}

std::optional<std::string> rank_title_ungendered(lua_State* L, uint32_t rank, int64_t team) {
    return global_string(L, names_detail::plain_key(rank, team));
}

int8_t unit_pvp_team(const unit::UnitState& unit) { return static_cast<int8_t>(unit.faction_side); }

std::string pvp_name(lua_State* L, const unit::UnitState& unit, std::string_view name, uint32_t player_level) {
    if (unit.is_player && unit.pvp_rank != 0) {
        const std::optional<std::string> title =
            rank_title_gendered(L, unit.pvp_rank, unit_pvp_team(unit), unit.sex == 3);
        const std::optional<std::string> pattern = global_string(L, "UNIT_PVP_NAME");
        if (!title || !pattern) return std::string(name);
        std::string out = names_detail::fill_pvp_name(*pattern, *title, name);
        if (unit.pvp_medal != 0) {
            if (std::optional<std::string> medal = global_string(L, fmt::format("PVP_MEDAL{}", unit.pvp_medal))) {
                out += '\n';
                out += *medal;
            }
        }
        return out;
    }
    const bool hostile = unit.reaction == 1 || unit.reaction == 2;
    if (unit.civilian && unit.pvp && hostile && unit.level < player_level &&
        player_level - unit.level > names_detail::gray_level(player_level)) {
        if (std::optional<std::string> civilian = global_string(L, "PVP_RANK_CIVILIAN")) {
            return fmt::format("{} {}", *civilian, name);
        }
    }
    return std::string(name);
}

double rank_progress(uint8_t rank_bar) {
    // 1/255 rounded to single precision, as the served game's client scales the byte.
    constexpr double step = double(1.0f / 255.0f);
    return double(rank_bar) * step;
}

}  // namespace quarnel_ui::script::pvp
