// The guild feed: the player's membership mirrored every frame, the snapshot and its events only
// when something the interface shows changed.
#include "quarnel_app/interface/ui_guild/feed.hpp"

#include <array>
#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_guild::feed {

namespace {

using quarnel_ui::script::types::ScriptValue;

// The largest uint32_t, which a double holds exactly.
constexpr double kMaxCount = 4294967295.0;

// Truncated to a count, 0 below zero (and for NaN), the largest count above it.
uint32_t count_of(double value) {
    if (!(value > 0)) return 0;
    // Tested before the cast, because converting a double that does not fit into uint32_t is
    // undefined behaviour.
    if (value >= kMaxCount) return uint32_t(kMaxCount);
    return uint32_t(value);
}

// Empty when the guild's identity is not known yet or the rank has no name, so callers need no
// range check of their own.
std::string rank_name_of(const Identity* identity, uint32_t rank) {
    return identity && rank < identity->rank_names.size() ? identity->rank_names[rank] : std::string();
}

// Bit 4 is tested first and wins: flags of 6 give "<DND>", 3 gives "<AFK>" and 1 gives an empty
// text.
std::string status_of(uint8_t flags) {
    if (flags & 4) return "<DND>";
    if (flags & 2) return "<AFK>";
    return {};
}

// Filled by position, so the order must follow GuildMemberInfo's fields. Swapping neighbours of
// the same type, such as months and days, would still compile and show wrong values.
quarnel_ui::script::guild::GuildMemberInfo member_info(const RosterRow& row) {
    return {row.name,  row.rank_name, row.class_name, row.zone_name, row.public_note, row.officer_note, row.status,
            row.years, row.months,    row.days,       row.hours,     row.rank,        row.level,        row.online};
}

// The player's guild and rank as the update fields hold them; none without a local player.
std::optional<std::pair<uint32_t, uint32_t>> own_membership(const SelfFields& self) {
    for (auto [store] : self) return std::pair{store.fields.player_guild_id(), store.fields.player_guild_rank()};
    return std::nullopt;
}

void fire_roster_update(quarnel_ui::script::UiScript& vm, std::optional<bool> update, bool first_push) {
    // The update has three states: none fires nothing unless this is the first push, true fires
    // with the argument 1, and false fires without arguments. A first push with no update also
    // fires without arguments.
    if (!update && !first_push) return;
    if (update.value_or(false))
        vm.fire_event("GUILD_ROSTER_UPDATE", {ScriptValue(int64_t{1})});
    else
        vm.fire_event("GUILD_ROSTER_UPDATE", {});
}

}  // namespace

// Splits a time away into years of 365 days, months of 30 days, days and hours. For 400.5 days: 1
// year leaves 35.5, 1 month leaves 5.5, which gives 5 days and 12 hours. A member who is online,
// or whose time is zero, negative or NaN, gets all zeros.
LastOnline last_online(uint8_t online_flags, float offline_days) {
    const double away = offline_days;
    if (online_flags != 0 || !(away > 0)) return {};
    LastOnline out;
    // The factors are 1/365 and 1/30 as single-precision numbers, as the roster has always shown them.
    out.years = count_of(away * double(0.0027397261f));
    // Both factors lie a hair above the exact fractions, so exactly 365 days count as one year and
    // 30 as one month. Should the remainder come out slightly negative for that reason, count_of
    // turns it into 0.
    const double rest = away - double(out.years) * 365.0;
    out.months = count_of(rest * double(0.033333335f));
    const float days = float(rest - double(out.months) * 30.0);
    out.days = count_of(days);
    out.hours = count_of(float((days - float(out.days)) * 24.0f));
    return out;
}

// Joins one member with the names that belong to its numbers. An unknown rank, class or zone
// leaves that text empty; the row itself is always made.
RosterRow row(const GuildRosterMember& member, const quarnel_formats::area_table::AreaTableCatalog* zones,
              const Identity* identity) {
    RosterRow out;
    out.name = member.name;
    out.rank_name = rank_name_of(identity, member.rank);
    if (const auto names = ui_unit::class_names(member.class_)) out.class_name = std::string(names->first);
    if (zones)
        if (const auto zone = zones->name(member.zone)) out.zone_name = std::string(*zone);
    out.public_note = member.public_note;
    out.officer_note = member.officer_note;
    out.status = status_of(member.online);
    const LastOnline away = last_online(member.online, member.days_offline);
    out.years = away.years;
    out.months = away.months;
    out.days = away.days;
    out.hours = away.hours;
    out.rank = member.rank;
    out.level = member.level;
    // Any flag counts as online, not just the lowest bit.
    out.online = member.online != 0;
    // Not shown by the interface: member_info leaves it out. It lets snapshot find the selected
    // row and feed_guild record the display order.
    out.guid = member.guid;
    out.offline_days = member.days_offline;
    return out;
}

std::vector<RosterRow> display_rows(const GuildState& state, const quarnel_formats::area_table::AreaTableCatalog* zones,
                                    const Identity* identity) {
    std::vector<RosterRow> rows;
    rows.reserve(state.members.size());
    for (const GuildRosterMember& member : state.members) rows.push_back(row(member, zones, identity));
    // Works on the rows in place. Selection numbers and guild.order are both taken from the
    // result, so neither may be computed from state.members directly.
    state.sort.order(rows, state.show_offline);
    return rows;
}

quarnel_ui::script::guild::GuildState snapshot(const GuildState& state, const std::vector<RosterRow>& rows,
                                               const Identity* identity) {
    quarnel_ui::script::guild::GuildState out;
    if (identity) out.guild_name = identity->name;
    out.rank_name = rank_name_of(identity, state.rank);
    out.motd = state.motd;
    out.info_text = state.info_text;
    out.members.reserve(rows.size());
    for (const RosterRow& r : rows) out.members.push_back(member_info(r));
    // The number of ranks follows the rights, not the names; a rank whose name is not known is
    // listed with an empty one.
    for (size_t i = 0; i < state.rank_rights.size(); ++i)
        out.ranks.push_back({rank_name_of(identity, uint32_t(i)), state.rank_rights[i]});
    out.num_members = state.num_members();
    out.rank_index = state.rank;
    // A rank beyond the known rights gets none, instead of reading past the end.
    out.rank_rights = state.rank < state.rank_rights.size() ? state.rank_rights[state.rank] : 0;
    // A selected id of 0 means no selection. Otherwise the position counts from 1, so the third
    // displayed row gives 3, and a member who is not among the rows leaves the selection at its
    // default.
    if (state.selected != 0)
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].guid == state.selected) out.selection = uint32_t(i + 1);
    out.in_guild = state.guild_id != 0;
    // Rank 0 is the leader's, but a player without a guild can hold rank 0 as well, hence the
    // guild test.
    out.is_leader = out.in_guild && state.rank == 0;
    out.show_offline = state.show_offline;
    return out;
}

// Gives up to two chat lines for one guild info answer. The wording comes from the interface's own
// global strings, and a string that is not defined drops its line.
std::vector<ui_action::Shown> ginfo_lines(quarnel_ui::script::UiScript& vm, const GuildInfo& info) {
    std::vector<ui_action::Shown> lines;
    const auto line = [&lines](std::string text) {
        lines.push_back(ui_action::Shown{std::move(text), nullptr, quarnel_ui::messages::MsgKind::Chat});
    };
    if (const auto name = quarnel_ui::strings::global(vm.lua(), "GUILD_NAME_TEMPLATE")) {
        const std::array<quarnel_ui::strings::Arg, 1> args{quarnel_ui::strings::Arg::S(info.name)};
        line(quarnel_ui::strings::fill(*name, args));
    }
    if (const auto founded = quarnel_ui::strings::global(vm.lua(), "GUILD_INFO_TEMPLATE")) {
        // The month comes first in the interface's wording.
        const std::array<quarnel_ui::strings::Arg, 5> args{
            quarnel_ui::strings::Arg::I(info.month), quarnel_ui::strings::Arg::I(info.day),
            quarnel_ui::strings::Arg::I(info.year), quarnel_ui::strings::Arg::I(info.members),
            quarnel_ui::strings::Arg::I(info.accounts)};
        line(quarnel_ui::strings::fill(*founded, args));
    }
    return lines;
}

void feed_guild(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, SelfFields self,
                engine::ResMut<GuildState> state, engine::Option<engine::Res<area::AreaTableRes>> zones,
                engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, ui_action::MessageSink sink,
                engine::Local<ui_script::VmMemo<FedGuild>> memo) {
    if (!host) return;
    quarnel_ui::script::UiScript& vm = (*host).bypass_change_detection();
    FedGuild& fed = memo->get(vm);

    bool guild_changed = false, rank_changed = false;
    // With no local player nothing is mirrored, and the guild and rank last held stay in place.
    if (const auto own = own_membership(self)) {
        const GuildState& held = state.get();
        guild_changed = own->first != held.guild_id;
        rank_changed = own->second != held.rank;
        if (guild_changed || rank_changed) state.edit().mirror_self(own->first, own->second);
    }
    // A clean state is still pushed once to an interpreter that has had nothing yet. The two
    // change flags last for this call only, so PLAYER_GUILD_UPDATE fires only if this same run
    // gets past here.
    if (!state.get().dirty && fed.fed) return;

    GuildState& guild = state.edit();
    // Lowered before the work starts, so anything that raises it further down leads to another
    // push next frame.
    guild.dirty = false;
    ::quarnel_app::net::NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;
    guild.request_identity(guild.guild_id, out);
    // Copied, so the pointer taken from it stays valid while the guild state is edited below.
    const std::optional<Identity> identity =
        guild.identity(guild.guild_id) ? std::optional<Identity>(*guild.identity(guild.guild_id)) : std::nullopt;
    const Identity* own = identity ? &*identity : nullptr;

    const std::vector<RosterRow> rows = display_rows(guild, zones ? &(*zones)->catalog : nullptr, own);
    // Rebuilt from the very rows that go into the snapshot, so row n of the interface is
    // guild.order[n - 1].
    guild.order.clear();
    for (const RosterRow& r : rows) guild.order.push_back(r.guid);
    // The events come after this, so their script handlers read the new roster.
    vm.set_guild(snapshot(guild, rows, own));

    // Taken out of the state, so one roster update is announced once.
    const std::optional<bool> update = std::exchange(guild.roster_update, std::nullopt);
    fire_roster_update(vm, update, !fed.fed);
    fed.fed = true;
    if (fed.motd != guild.motd) {
        fed.motd = guild.motd;
        vm.fire_event("GUILD_MOTD", {ScriptValue(fed.motd)});
    }
    // A new guild is announced with "player", a new rank without arguments; when both change, both
    // events fire.
    if (guild_changed) vm.fire_event("PLAYER_GUILD_UPDATE", {ScriptValue("player")});
    if (rank_changed) vm.fire_event("PLAYER_GUILD_UPDATE", {});
    // The memo follows a withdrawn invite too, without an event, so the same invite offered again
    // later is announced again.
    if (fed.invite != guild.invite) {
        fed.invite = guild.invite;
        if (fed.invite)
            vm.fire_event("GUILD_INVITE_REQUEST", {ScriptValue(fed.invite->inviter), ScriptValue(fed.invite->guild)});
    }

    std::vector<ui_action::Shown> lines;
    // The queue is emptied as it is read, so each answer is printed once, and all lines go out in
    // a single call.
    for (const GuildInfo& info : std::exchange(guild.info_queue, {})) {
        auto more = ginfo_lines(vm, info);
        lines.insert(lines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    if (!lines.empty()) ui_action::show_messages(vm, sink, "ui_guild", lines);
}

}  // namespace quarnel_app::ui_guild::feed
