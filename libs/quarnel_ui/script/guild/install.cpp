// The guild functions: the readers copy what they answer out of the snapshot and let go of the
// model before pushing; the verbs check their arguments first and queue at most one request each.
#include "quarnel_ui/script/guild/guild.hpp"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/utf8.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::guild {

namespace guild_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;

// The guild can hold no more ranks than this, nor fewer than the floor a deletion keeps.
constexpr size_t kMaxRanks = 10;
constexpr size_t kMinRanks = 5;
constexpr size_t kMaxRankNameUnits = 16;

void push_text(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

int push_nils(lua_State* L, int count) {
    for (int i = 0; i < count; ++i) lua_pushnil(L);
    return count;
}

void queue(lua_State* L, GuildRequest::Kind kind) {
    model::borrow_mut(L)->guild_requests.push_back(GuildRequest{std::move(kind)});
}

// A 1-based index that names a row of a list of `size`, as a 0-based position.
std::optional<size_t> position_in(int64_t index, size_t size) {
    if (index < 1 || uint64_t(index) > size) return std::nullopt;
    return size_t(index - 1);
}

// Whether the index fits a request's 32-bit row or rank number from 1.
bool is_row_number(int64_t index) { return index >= 1 && index <= int64_t(UINT32_MAX); }

// ---- readers ------------------------------------------------------------------------------------

template <bool GuildState::*Flag>
int guild_flag(lua_State* L) {
    const bool yes = (*model::borrow(L)->guild).*Flag;
    push_flag(L, yes);
    return 1;
}

int get_guild_info(lua_State* L) {
    const std::optional<std::string> token = unit::bindings::optional_text_arg(L, 1);
    unit::bindings::check_token(L, token);
    std::optional<UnitGuild> membership;
    if (token) {
        const model::ModelRef model = model::borrow(L);
        if (const unit::UnitState* state = model->unit(*token)) membership = state->guild;
    }
    if (!membership) {
        push_nils(L, 2);
        push_integer(L, 0);
        return 3;
    }
    push_text(L, membership->name);
    push_text(L, membership->rank_name);
    push_integer(L, membership->rank_index);
    return 3;
}

int get_num_guild_members(lua_State* L) {
    const uint64_t count = model::borrow(L)->guild->num_members;
    lua_pushnumber(L, lua_Number(count));
    return 1;
}

// The member at the index argument, checked against the whole roster (rows past num_members are
// offline members the roster hides, and still answer).
std::optional<GuildMemberInfo> member_argument(lua_State* L) {
    const int64_t index = char_stats::args::slot_id(L, 1);
    const model::ModelRef model = model::borrow(L);
    const std::vector<GuildMemberInfo>& members = model->guild->members;
    const std::optional<size_t> at = position_in(index, members.size());
    if (!at) return std::nullopt;
    return members[*at];
}

int get_guild_roster_info(lua_State* L) {
    const std::optional<GuildMemberInfo> member = member_argument(L);
    if (!member) return push_nils(L, 10);
    push_text(L, member->name);
    push_text(L, member->rank_name);
    push_integer(L, member->rank_index);
    push_integer(L, member->level);
    push_text(L, member->klass);
    push_text(L, member->zone);
    push_text(L, member->note);
    push_text(L, member->officer_note);
    push_flag(L, member->online);
    push_text(L, member->status);
    return 10;
}

int get_guild_roster_last_online(lua_State* L) {
    const std::optional<GuildMemberInfo> member = member_argument(L);
    if (!member) return push_nils(L, 4);
    for (const uint32_t part : {member->years, member->months, member->days, member->hours}) push_integer(L, part);
    return 4;
}

template <std::string GuildState::*Text>
int guild_text(lua_State* L) {
    std::string text = (*model::borrow(L)->guild).*Text;
    push_text(L, text);
    return 1;
}

int get_guild_roster_selection(lua_State* L) {
    const uint32_t row = model::borrow(L)->guild->selection;
    push_integer(L, row);
    return 1;
}

int guild_control_get_num_ranks(lua_State* L) {
    const size_t count = model::borrow(L)->guild->ranks.size();
    push_integer(L, int64_t(count));
    return 1;
}

int guild_control_get_rank_name(lua_State* L) {
    const int64_t index = char_stats::args::slot_id(L, 1);
    std::string name;
    {
        const model::ModelRef model = model::borrow(L);
        const std::vector<GuildRankInfo>& ranks = model->guild->ranks;
        if (const std::optional<size_t> at = position_in(index, ranks.size())) name = ranks[*at].name;
    }
    push_text(L, name);
    return 1;
}

// The stored rights of the rank the editor has chosen; none when it has none or the rank is gone.
std::optional<uint32_t> edited_rank_flags(const model::Model& model) {
    const std::vector<GuildRankInfo>& ranks = model.guild->ranks;
    const std::optional<size_t> at = position_in(model.rank_edit_index, ranks.size());
    if (!at) return std::nullopt;
    return ranks[*at].flags;
}

int guild_control_get_rank_flags(lua_State* L) {
    const std::optional<uint32_t> flags = edited_rank_flags(*model::borrow(L));
    if (!flags) return push_nils(L, int(kRightsEntries));
    for (const bool held : rank_edit_flags_of(*flags)) push_flag(L, held);
    return int(kRightsEntries);
}

// CanGuildPromote ... CanEditGuildInfo: the entry of the rights table the function tests, from 1.
template <size_t Entry>
int can_guild(lua_State* L) {
    static_assert(Entry >= 1 && Entry <= kRightsEntries);
    bool held = false;
    {
        const model::ModelRef model = model::borrow(L);
        held = model->guild->in_guild && (model->guild->rank_rights & kRightsBits[Entry - 1]) != 0;
    }
    push_flag(L, held);
    return 1;
}

// ---- roster view verbs --------------------------------------------------------------------------

int set_guild_roster_selection(lua_State* L) {
    const int64_t index = char_stats::args::slot_id(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    const uint32_t row = roster_selection(index, model->guild->members.size());
    model->guild->selection = row;
    model->guild_requests.push_back(GuildRequest{request::SetSelection{row}});
    return 0;
}

int set_guild_roster_show_offline(lua_State* L) {
    // No argument at all shows them; an explicit nil hides them.
    const bool show = lua_gettop(L) == 0 || binding_abi::truth(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    model->guild->show_offline = show;
    model->guild_requests.push_back(GuildRequest{request::SetShowOffline{show}});
    return 0;
}

int sort_guild_roster(lua_State* L) {
    std::string key = unit::bindings::text_arg(L, 1);
    queue(L, request::Sort{std::move(key)});
    return 0;
}

int close_guild_roster(lua_State*) { return 0; }

// ---- commands -----------------------------------------------------------------------------------

// GuildRoster, GuildInfo, AcceptGuild, DeclineGuild, GuildLeave, GuildDisband: each queues its own
// request and ignores its arguments.
template <class Request>
int command(lua_State* L) {
    queue(L, Request{});
    return 0;
}

// The five commands on a named member: a blank name asks nothing; any other is queued as given.
template <class Request>
int member_command(lua_State* L) {
    std::string name = unit::bindings::text_arg(L, 1);
    if (toc::trim(name).empty()) return 0;
    queue(L, Request{std::move(name)});
    return 0;
}

// GuildSetMOTD and SetGuildInfoText: the text as given, the empty text too (it clears).
template <class Request>
int text_command(lua_State* L) {
    std::string text = unit::bindings::text_arg(L, 1);
    queue(L, Request{std::move(text)});
    return 0;
}

// GuildRosterSetPublicNote and GuildRosterSetOfficerNote. The request carries the name the row
// holds now, beside the row, so that a roster sorted or refreshed before the game side takes it
// cannot move the note onto another member.
template <class Request>
int note_command(lua_State* L) {
    const int64_t row = char_stats::args::slot_id(L, 1);
    std::string note = unit::bindings::text_arg(L, 2);
    if (!is_row_number(row)) return 0;
    const model::ModelMut model = model::borrow_mut(L);
    const std::vector<GuildMemberInfo>& members = model->guild->members;
    std::optional<std::string> member;
    if (const std::optional<size_t> at = position_in(row, members.size())) member = members[*at].name;
    model->guild_requests.push_back(GuildRequest{Request{uint32_t(row), std::move(note), std::move(member)}});
    return 0;
}

// ---- the rank editor ----------------------------------------------------------------------------

int guild_control_set_rank(lua_State* L) {
    const int64_t index = char_stats::args::slot_id(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    model->rank_edit_index = is_row_number(index) ? uint32_t(index) : 0;
    const std::optional<uint32_t> flags = edited_rank_flags(*model);
    model->rank_edit_flags = flags ? rank_edit_flags_of(*flags) : RankEditFlags{};
    return 0;
}

int guild_control_set_rank_flag(lua_State* L) {
    const int64_t entry = char_stats::args::slot_id(L, 1);
    const bool enabled = binding_abi::truth(L, 2);
    if (entry < 1 || entry > int64_t(kRightsEntries)) return 0;
    model::borrow_mut(L)->rank_edit_flags[size_t(entry - 1)] = enabled;
    return 0;
}

int guild_control_save_rank(lua_State* L) {
    std::optional<std::string> name = gated_rank_name(unit::bindings::text_arg(L, 1));
    if (!name) return 0;
    const model::ModelMut model = model::borrow_mut(L);
    const std::optional<uint32_t> stored = edited_rank_flags(*model);
    if (!stored) return 0;
    const uint32_t rights = saved_rank_rights(*stored, model->rank_edit_flags);
    model->guild_requests.push_back(GuildRequest{request::SaveRank{model->rank_edit_index - 1, rights, std::move(*name)}});
    return 0;
}

int guild_control_add_rank(lua_State* L) {
    std::optional<std::string> name = gated_rank_name(unit::bindings::text_arg(L, 1));
    if (!name) return 0;
    const model::ModelMut model = model::borrow_mut(L);
    if (model->guild->ranks.size() >= kMaxRanks) return 0;
    model->guild_requests.push_back(GuildRequest{request::AddRank{std::move(*name)}});
    return 0;
}

int guild_control_del_rank(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    if (model->guild->ranks.size() <= kMinRanks) return 0;
    model->guild_requests.push_back(GuildRequest{request::DelRank{}});
    return 0;
}

// The text's length in UTF-16 code units; the text is valid UTF-8 (the argument reader refuses
// anything else), and a stray invalid byte would count as one unit.
size_t utf16_units(std::string_view text) {
    size_t units = 0;
    for (size_t at = 0; at < text.size();) {
        const engine::utf8::Next next = engine::utf8::next(text, at);
        units += next.ok && next.value > 0xFFFF ? 2 : 1;
        at += next.length;
    }
    return units;
}

}  // namespace guild_detail

std::optional<std::string> gated_rank_name(std::string_view text) {
    const std::string_view cut = text.substr(0, text.find('\0'));
    const size_t units = guild_detail::utf16_units(cut);
    if (units < 1 || units > guild_detail::kMaxRankNameUnits) return std::nullopt;
    return std::string(cut);
}

RankEditFlags rank_edit_flags_of(uint32_t flags) {
    RankEditFlags entries{};
    for (size_t k = 0; k < kRightsEntries; ++k) entries[k] = (flags & kRightsBits[k]) != 0;
    return entries;
}

uint32_t saved_rank_rights(uint32_t stored, const RankEditFlags& pending) {
    uint32_t rights = stored & ~kRightsMask;
    for (size_t k = 0; k < kRightsEntries; ++k)
        if (pending[k]) rights |= kRightsBits[k];
    return rights;
}

uint32_t roster_selection(int64_t index, size_t members) {
    if (index < 0) return 0;
    // A roster longer than 2^32 rows cannot come from the server; the cap keeps the row in range.
    return uint32_t(std::min<uint64_t>({uint64_t(index), uint64_t(members), uint64_t(UINT32_MAX)}));
}

Step install(lua_State* L) {
    using namespace guild_detail;
    static constexpr std::array<GlobalFunction, 46> globals{{
        {"IsInGuild", &guild_flag<&GuildState::in_guild>},
        {"IsGuildLeader", &guild_flag<&GuildState::is_leader>},
        {"GetGuildInfo", &get_guild_info},
        {"GetNumGuildMembers", &get_num_guild_members},
        {"GetGuildRosterInfo", &get_guild_roster_info},
        {"GetGuildRosterLastOnline", &get_guild_roster_last_online},
        {"GetGuildRosterMOTD", &guild_text<&GuildState::motd>},
        {"GetGuildInfoText", &guild_text<&GuildState::info_text>},
        {"GetGuildRosterSelection", &get_guild_roster_selection},
        {"SetGuildRosterSelection", &set_guild_roster_selection},
        {"GetGuildRosterShowOffline", &guild_flag<&GuildState::show_offline>},
        {"SetGuildRosterShowOffline", &set_guild_roster_show_offline},
        {"SortGuildRoster", &sort_guild_roster},
        {"CloseGuildRoster", &close_guild_roster},
        {"GuildRoster", &command<request::Roster>},
        {"GuildInfo", &command<request::Info>},
        {"AcceptGuild", &command<request::Accept>},
        {"DeclineGuild", &command<request::Decline>},
        {"GuildLeave", &command<request::Leave>},
        {"GuildDisband", &command<request::Disband>},
        {"GuildInviteByName", &member_command<request::Invite>},
        {"GuildUninviteByName", &member_command<request::Uninvite>},
        {"GuildPromoteByName", &member_command<request::Promote>},
        {"GuildDemoteByName", &member_command<request::Demote>},
        {"GuildSetLeaderByName", &member_command<request::SetLeader>},
        {"GuildSetMOTD", &text_command<request::SetMotd>},
        {"SetGuildInfoText", &text_command<request::SetInfoText>},
        {"GuildRosterSetPublicNote", &note_command<request::SetPublicNote>},
        {"GuildRosterSetOfficerNote", &note_command<request::SetOfficerNote>},
        {"CanGuildPromote", &can_guild<5>},
        {"CanGuildDemote", &can_guild<6>},
        {"CanGuildInvite", &can_guild<7>},
        {"CanGuildRemove", &can_guild<8>},
        {"CanEditMOTD", &can_guild<9>},
        {"CanEditPublicNote", &can_guild<10>},
        {"CanViewOfficerNote", &can_guild<11>},
        {"CanEditOfficerNote", &can_guild<12>},
        {"CanEditGuildInfo", &can_guild<13>},
        {"GuildControlGetNumRanks", &guild_control_get_num_ranks},
        {"GuildControlGetRankName", &guild_control_get_rank_name},
        {"GuildControlSetRank", &guild_control_set_rank},
        {"GuildControlGetRankFlags", &guild_control_get_rank_flags},
        {"GuildControlSetRankFlag", &guild_control_set_rank_flag},
        {"GuildControlSaveRank", &guild_control_save_rank},
        {"GuildControlAddRank", &guild_control_add_rank},
        {"GuildControlDelRank", &guild_control_del_rank},
    }};
    return set_global_functions(L, globals);
}

}  // namespace quarnel_ui::script::guild
