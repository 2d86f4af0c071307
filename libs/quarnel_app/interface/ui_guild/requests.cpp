// The guild requests of the interface: local ones change the guild state, the others go to the
// server, which answers with a command result.
#include "quarnel_app/interface/ui_guild/requests.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/interface/ui_chat/host_commands.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_guild::feed {

namespace {

using ::quarnel_app::net::ClientCommand;
using ::quarnel_app::net::ClientCommandKind;
namespace request = quarnel_ui::script::guild::request;

// The pointer may be null, as drain_guild has none to give when the command resource is absent; it
// is passed on as it is, and the outcome of the send is ignored.
void send(::quarnel_app::net::NetCommands* commands, ClientCommand command) {
    (void)ui_chat::host_commands::send(commands, std::move(command));
}

// The characters of UTF-8 text: every byte that does not continue a sequence starts one.
size_t scalar_count(std::string_view text) {
    // Continuation bytes have the top bits 10. The two bytes C3 A9 count as one character: C3
    // masks to C0 and is counted, A9 masks to 80 and is not. The text is not checked for being
    // valid UTF-8.
    return size_t(std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Limits how often the roster is asked for. A request accepted at 100 seconds moves the gate to
// 100 plus kRosterInterval; earlier ones are dropped, and one exactly at the gate passes.
void roster(GuildState& state, ::quarnel_app::net::NetCommands* commands, double now) {
    if (now < state.next_roster_request) return;  // dropped, not delayed
    state.next_roster_request = now + kRosterInterval;
    send(commands, ClientCommand::make<ClientCommandKind::GuildRosterRequest>());
}

// Rows count from 1 in display order. With an order of {7, 9}, row 2 selects guid 9, while rows 0
// and 3 give guid 0, which clears the selection. Keeping the guid and not the row lets the
// selection stay with its member when the order changes.
void select_row(GuildState& state, uint32_t row) {
    const uint64_t guid = row >= 1 && row <= state.order.size() ? state.order[row - 1] : 0;
    if (guid == state.selected) return;
    state.selected = guid;
    state.dirty = true;
}

// Setting the value it already has returns early, so it causes neither a redraw nor a dirty state.
void show_offline(GuildState& state, bool show) {
    if (show == state.show_offline) return;
    state.show_offline = show;
    state.request_redraw();
    state.dirty = true;
}

// Finds the member a note is for, or null. The row is enough when no name came with the request or
// when the names agree. If row 2 was clicked for one member and now holds another, the name
// decides. A member found by name is returned as a pointer into state.members, so use it before
// that vector changes.
GuildRosterMember* note_member(GuildState& state, uint32_t row, const std::optional<std::string>& member) {
    GuildRosterMember* on_row = state.member_at_mut(row);
    if (!member || (on_row && on_row->name == *member)) return on_row;
    // The roster moved under the interface's click: the note belongs to the member it showed.
    const auto named = std::ranges::find(state.members, *member, &GuildRosterMember::name);
    return named != state.members.end() ? &*named : nullptr;
}

}  // namespace

// A name that is too long is refused, not cut, and the callers then send nothing at all. The limit
// is inclusive and counts characters, so a name with multibyte letters may hold more bytes than
// kRankNameChars.
std::optional<std::string> capped_rank_name(std::string_view name) {
    const size_t chars = scalar_count(name);
    if (chars <= kRankNameChars) return std::string(name);
    engine::log::warn("guild: refusing a {}-character rank name (the server kicks over {})", chars, kRankNameChars);
    return std::nullopt;
}

// Changes the held note at once, without waiting for the server's answer, and then sends it under
// the member's name, because the row is only a place in the local display order.
void set_note(GuildState& state, ::quarnel_app::net::NetCommands* commands, uint32_t row, std::string note,
              bool officer, const std::optional<std::string>& member) {
    GuildRosterMember* target = note_member(state, row, member);
    if (!target) {
        engine::log::debug("guild: note for roster row {} dropped, no such member", row);
        return;
    }
    std::string& held = officer ? target->officer_note : target->public_note;
    // An unchanged note costs neither a redraw nor a command.
    if (held == note) return;
    // Copied here because the text is moved into the command further down.
    held = note;
    state.dirty = true;
    if (officer)
        send(commands, ClientCommand::make<ClientCommandKind::GuildSetOfficerNote>(target->name, std::move(note)));
    else
        send(commands, ClientCommand::make<ClientCommandKind::GuildSetPublicNote>(target->name, std::move(note)));
}

// The branch is chosen at compile time for each request type, and a type without a branch is
// ignored without an error. A return inside the lambda ends only this request, so drain_guild goes
// on with the next. The queued request is const, so its texts are copied into the commands.
void handle_request(GuildState& state, ::quarnel_app::net::NetCommands* commands, double now,
                    const quarnel_ui::script::guild::GuildRequest& queued) {
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, request::Roster>) {
                roster(state, commands, now);
            } else if constexpr (std::is_same_v<R, request::Info>) {
                send(commands, ClientCommand::make<ClientCommandKind::GuildInfoRequest>());
            } else if constexpr (std::is_same_v<R, request::Invite>) {
                send(commands, ClientCommand::make<ClientCommandKind::GuildInvite>(r.name));
            } else if constexpr (std::is_same_v<R, request::Uninvite>) {
                send(commands, ClientCommand::make<ClientCommandKind::GuildRemove>(r.name));
            } else if constexpr (std::is_same_v<R, request::Promote>) {
                send(commands, ClientCommand::make<ClientCommandKind::GuildPromote>(r.name));
            } else if constexpr (std::is_same_v<R, request::Demote>) {
                send(commands, ClientCommand::make<ClientCommandKind::GuildDemote>(r.name));
            } else if constexpr (std::is_same_v<R, request::SetLeader>) {
                send(commands, ClientCommand::make<ClientCommandKind::GuildLeader>(r.name));
            } else if constexpr (std::is_same_v<R, request::Accept>) {
                // The invitation is cleared locally whatever becomes of the command; declining
                // does the same.
                state.clear_invite();
                send(commands, ClientCommand::make<ClientCommandKind::GuildAccept>());
            } else if constexpr (std::is_same_v<R, request::Decline>) {
                state.clear_invite();
                send(commands, ClientCommand::make<ClientCommandKind::GuildDecline>());
            } else if constexpr (std::is_same_v<R, request::Leave>) {
                send(commands, ClientCommand::make<ClientCommandKind::GuildLeave>());
            } else if constexpr (std::is_same_v<R, request::Disband>) {
                send(commands, ClientCommand::make<ClientCommandKind::GuildDisband>());
            } else if constexpr (std::is_same_v<R, request::SetMotd>) {
                send(commands, ClientCommand::make<ClientCommandKind::GuildMotd>(r.text));
            } else if constexpr (std::is_same_v<R, request::SetInfoText>) {
                send(commands, ClientCommand::make<ClientCommandKind::GuildInfoText>(r.text));
            } else if constexpr (std::is_same_v<R, request::SetPublicNote>) {
                set_note(state, commands, r.row, r.note, false, r.member);
            } else if constexpr (std::is_same_v<R, request::SetOfficerNote>) {
                set_note(state, commands, r.row, r.note, true, r.member);
            } else if constexpr (std::is_same_v<R, request::SaveRank>) {
                // A refused name holds back the whole command, so the rank's rights are not saved
                // either.
                if (auto name = capped_rank_name(r.name))
                    send(commands, ClientCommand::make<ClientCommandKind::GuildRank>(r.rank, r.rights, std::move(*name)));
            } else if constexpr (std::is_same_v<R, request::AddRank>) {
                // The number of rights entries stands for the number of ranks; at kGuildRanks no
                // further one is asked for.
                if (state.rank_rights.size() >= kGuildRanks) return;
                if (auto name = capped_rank_name(r.name))
                    send(commands, ClientCommand::make<ClientCommandKind::GuildAddRank>(std::move(*name)));
            } else if constexpr (std::is_same_v<R, request::DelRank>) {
                // The last kMinRanks ranks are kept. With no rank known yet the size is 0, so the
                // request is dropped as well.
                if (state.rank_rights.size() <= kMinRanks) return;
                send(commands, ClientCommand::make<ClientCommandKind::GuildDelRank>());
            } else if constexpr (std::is_same_v<R, request::SetSelection>) {
                select_row(state, r.row);
            } else if constexpr (std::is_same_v<R, request::SetShowOffline>) {
                show_offline(state, r.show);
            } else if constexpr (std::is_same_v<R, request::Sort>) {
                state.sort_by(r.key);
            }
        },
        queued.kind);
}

// Takes the requests the interface has queued and handles them in their order. Without an
// interpreter nothing is taken.
void drain_guild(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<GuildState> state,
                 engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                 engine::Option<engine::Res<engine::RealTime>> clock) {
    if (!host) return;
    // Looking into the queue each time must not mark the interpreter as changed, so change
    // detection is bypassed.
    auto requests = (*host).bypass_change_detection().take_guild_requests();
    // Leaving before state.edit() keeps a run without requests from touching the guild state.
    if (requests.empty()) return;
    ::quarnel_app::net::NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;
    // One time serves the whole batch, so of two roster requests in it the second finds the gate
    // already moved and is dropped. Without a clock the time is 0.
    const double now = clock ? (*clock)->elapsed_secs_f64() : 0.0;
    GuildState& guild = state.edit();
    for (const auto& request : requests) handle_request(guild, out, now, request);
}

}  // namespace quarnel_app::ui_guild::feed
