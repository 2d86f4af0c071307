// A full script host for the guild tests, with a roster builder: members named by the caller, the
// first `online` of them online, ranks named "R0", "R1" ... with the rights bits given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/guild/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {

// A guild of `names`, the first `online` online, offline members hidden unless `show_offline`.
inline guild::GuildState guild_of(const std::vector<std::string>& names, size_t online, bool show_offline = false) {
    guild::GuildState state;
    state.in_guild = true;
    state.show_offline = show_offline;
    for (size_t i = 0; i < names.size(); ++i) {
        guild::GuildMemberInfo member;
        member.name = names[i];
        member.rank_name = "R1";
        member.rank_index = 1;
        member.level = uint32_t(10 + i);
        member.klass = "Mage";
        member.zone = "Harbour";
        member.online = i < online;
        if (!member.online) member.days = uint32_t(i);
        state.members.push_back(std::move(member));
    }
    state.num_members = show_offline ? names.size() : online;
    return state;
}

// "M1", "M2" ... "Mn".
inline std::vector<std::string> numbered_names(size_t n) {
    std::vector<std::string> names;
    for (size_t i = 1; i <= n; ++i) names.push_back("M" + std::to_string(i));
    return names;
}

// Ranks "R0" ... with the rights bits given, in rank order.
inline std::vector<guild::GuildRankInfo> ranks_of(const std::vector<uint32_t>& flags) {
    std::vector<guild::GuildRankInfo> ranks;
    for (size_t i = 0; i < flags.size(); ++i) ranks.push_back({"R" + std::to_string(i), flags[i]});
    return ranks;
}

struct GuildHost : SheetHost {
    std::vector<guild::GuildRequest> take() { return host.take_guild_requests(); }
};

}  // namespace quarnel_ui::script::testing
