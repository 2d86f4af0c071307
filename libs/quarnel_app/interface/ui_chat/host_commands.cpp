/*
 * Turns parsed slash commands and the interface's channel verbs into effects: a client command, a
 * Lua text run in the interface, a request queued in the script host, an entry in the Requests
 * lists, or a System line. Both entry points visit a variant and pick the branch by type at
 * compile time. run_host_item answers whether the item belongs here, while run_channel_command
 * also notes joins and leaves on the channel record before it sends them. Pointers in HostContext
 * may be null, so the helpers check them before they dereference, and nothing here waits for a
 * server's answer.
 */
#include "quarnel_app/interface/ui_chat/host_commands.hpp"

#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/duel/state.hpp"
#include "quarnel_ui/script/session/state.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_chat::host_commands {

namespace chat = input::parse::chat;
using net::ClientCommand;
using net::ClientCommandKind;

void show(feed::ChatLog& log, std::string text) {
    log.push_event(event::ChatEvent::text_only(event::ChatEventKind::System, std::move(text)));
}

// A null `commands` short-circuits to false before the command is moved. The callers in this file
// ignore the result, so an item counts as handled even when its command was dropped.
bool send(net::NetCommands* commands, ClientCommand command) {
    return commands != nullptr && commands->send(std::move(command));
}

// Needs the selection, the name cache and a target; when one is lacking, the result is none and
// the item that asked does nothing. The lookup also gets ctx.commands, through which a name not
// yet known can be requested.
std::optional<std::string> selected_player_name(const HostContext& ctx) {
    if (ctx.selection == nullptr || ctx.names == nullptr || !ctx.selection->target) return std::nullopt;
    // For example, 0x0000000000001234 shifted right by 48 gives 0 and passes as a player, while
    // 0xF130000000000001 gives 0xF130 and is refused. Zero would pass the shift, so it is tested
    // on its own.
    const uint64_t guid = *ctx.selection->target;
    // A player's GUID has nothing in its upper 16 bits.
    if (guid == 0 || (guid >> 48) != 0) return std::nullopt;
    return ctx.names->resolve_unit(guid, nullptr, ctx.commands);
}

// The blank between name and password is written even for an empty password: "world" and "" give
// "world ", trimmed to "world". The trim also takes blanks and tabs that end a password. It must
// come before the quoting, since afterwards the text ends in the literal's closing quote.
ChannelScript join_script(std::string_view name, std::string_view password) {
    std::string text = fmt::format("{} {}", name, password);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    // Only the first text is run. The second carries the bare name, unquoted, and is meant for
    // reading in the log.
    return {fmt::format("SlashCmdList['JOIN']({})", input::parse::lua_literal(text)),
            fmt::format("SlashCmdList['JOIN']({})", name)};
}

// No trim is needed here, as nothing is appended to the name. The literal keeps quotes and
// brackets in the name as text instead of Lua code.
ChannelScript leave_script(std::string_view name) {
    return {fmt::format("SlashCmdList['LEAVE']({})", input::parse::lua_literal(name)),
            fmt::format("SlashCmdList['LEAVE']({})", name)};
}

namespace {

// The given name, else the selected player's; none: the item does nothing.
std::optional<std::string> name_or_selection(const HostContext& ctx, const chat::Named& item) {
    // A given name wins even when a player is selected, and it is passed on as typed, without a
    // check that such a player exists.
    if (item.name) return item.name;
    return selected_player_name(ctx);
}

// A failure goes to the log alone. The warning names script.logged in place of the source, because
// the source of a join holds the password.
void run_channel_script(HostContext& ctx, const ChannelScript& script) {
    if (auto done = ctx.host.run(script.source); !done)
        engine::log::warn("ui_chat: {}: {}", script.logged, done.error().message);
}

// Unlike the channel scripts, this is Lua the player typed, so the error is shown in the chat as
// well as logged. The log gets the source in its display form.
void run_script(HostContext& ctx, const std::string& source) {
    auto done = ctx.host.run(source);
    if (done) return;
    engine::log::warn("ui_chat: {}: {}", input::parse::display_literal(source), done.error().message);
    show(ctx.log, done.error().message);
}

// The leader command takes a GUID, so the typed name is looked up in the roster first. Case is
// ignored for ASCII letters only: "bob" finds "Bob", but an accented letter must match exactly.
// Without a group state, the same "not in your party" line appears as for an unknown name.
void promote(HostContext& ctx, const std::string& name) {
    if (ctx.group != nullptr)
        for (const auto& member : ctx.group->roster)
            if (quarnel_bytes::ascii_iequals(member.name, name)) {
                send(ctx.commands, ClientCommand::make<ClientCommandKind::GroupSetLeader>(member.guid));
                return;
            }
    show(ctx.log, fmt::format("{} is not in your party.", name));
}

// Reads MACRO_HELP_TEXT_LINE1 to MACRO_HELP_TEXT_LINE5. A missing one is skipped and the later
// ones still show.
void macro_help(HostContext& ctx) {
    for (int n = 1; n <= 5; ++n)
        if (auto line = quarnel_ui::strings::global(ctx.host.lua(), fmt::format("MACRO_HELP_TEXT_LINE{}", n)))
            show(ctx.log, std::move(*line));
}

}  // namespace

// True means the item was recognised, not that something happened: an invite without a name and
// without a selected player still answers true. A caller must therefore not read true as success.
bool run_host_item(HostContext& ctx, const input::parse::ParsedChat& item) {
    using quarnel_ui::script::duel::DuelRequest;
    using quarnel_ui::script::session::SessionRequest;
    return std::visit(
        [&ctx](const auto& it) -> bool {
            using T = std::decay_t<decltype(it)>;
            if constexpr (std::is_same_v<T, chat::Reply>) {
                // Recognised and consumed: no whisper partner is kept.
            } else if constexpr (std::is_same_v<T, chat::JoinChannel>) {
                // The join goes through the interface's own handler, so no JoinChannel command is
                // sent from this branch; that is done for cmd::Join in run_channel_command.
                run_channel_script(ctx, join_script(it.name, it.password));
            } else if constexpr (std::is_same_v<T, chat::LeaveChannel>) {
                run_channel_script(ctx, leave_script(it.name));
            } else if constexpr (std::is_same_v<T, chat::ListChannel>) {
                send(ctx.commands, ClientCommand::make<ClientCommandKind::ChannelList>(it.name));
            } else if constexpr (std::is_same_v<T, chat::Roll>) {
                send(ctx.commands, ClientCommand::make<ClientCommandKind::RandomRoll>(it.low, it.high));
            } else if constexpr (std::is_same_v<T, chat::Played>) {
                send(ctx.commands, ClientCommand::make<ClientCommandKind::PlayedTime>());
            } else if constexpr (std::is_same_v<T, chat::Help>) {
                for (std::string_view line : kHelpLines) show(ctx.log, std::string(line));
            } else if constexpr (std::is_same_v<T, chat::RunScript>) {
                run_script(ctx, it.source);
            } else if constexpr (std::is_same_v<T, chat::Quit>) {
                ctx.host.queue_session_request(SessionRequest::Quit);
            } else if constexpr (std::is_same_v<T, chat::Logout>) {
                ctx.host.queue_session_request(SessionRequest::Logout);
            } else if constexpr (std::is_same_v<T, chat::Invite>) {
                // The optional name is local to the branch, so it can be moved into the command;
                // the item itself is const and stays untouched.
                if (auto name = name_or_selection(ctx, it))
                    send(ctx.commands, ClientCommand::make<ClientCommandKind::GroupInvite>(std::move(*name)));
            } else if constexpr (std::is_same_v<T, chat::Uninvite>) {
                if (auto name = name_or_selection(ctx, it))
                    send(ctx.commands, ClientCommand::make<ClientCommandKind::GroupUninvite>(std::move(*name)));
            } else if constexpr (std::is_same_v<T, chat::Promote>) {
                if (auto name = name_or_selection(ctx, it)) promote(ctx, *name);
            } else if constexpr (std::is_same_v<T, chat::Duel>) {
                if (auto name = name_or_selection(ctx, it))
                    ctx.host.queue_duel_request(DuelRequest{DuelRequest::Kind::Start, std::move(*name)});
            } else if constexpr (std::is_same_v<T, chat::DuelCancel>) {
                // A cancel concerns no particular name, so the name field stays empty.
                ctx.host.queue_duel_request(DuelRequest{DuelRequest::Kind::Cancel, {}});
            } else if constexpr (std::is_same_v<T, chat::PvpToggle>) {
                ctx.host.queue_pvp_toggle();
            } else if constexpr (std::is_same_v<T, chat::Target>) {
                if (auto name = name_or_selection(ctx, it)) ctx.out.targets.push_back({std::move(*name)});
            } else if constexpr (std::is_same_v<T, chat::Assist>) {
                // The name goes on as parsed, without the fallback to the selected player that the
                // target item has.
                ctx.out.assists.push_back({it.name});
            } else if constexpr (std::is_same_v<T, chat::Follow>) {
                // A bare follow passes the token "target" instead of resolving a name here, so it
                // does not depend on the selected player's name being known yet.
                ctx.out.follows.push_back(it.name ? player::follow::FollowRequest::named(*it.name, {})
                                                  : player::follow::FollowRequest::token("target"));
            } else if constexpr (std::is_same_v<T, chat::MacroHelp>) {
                macro_help(ctx);
            } else if constexpr (std::is_same_v<T, chat::Console>) {
                ctx.out.console_lines.push_back(it.line);
            } else {
                // A type added to the variant without a branch of its own compiles and lands here,
                // so it is reported as not handled.
                return false;
            }
            return true;
        },
        item);
}

namespace {

// The command kind is a template argument of make, so it has to be fixed at compile time; each
// verb with a channel and a player names its kind at the call.
template <ClientCommandKind K>
void send_pair(HostContext& ctx, const quarnel_ui::script::channel::command::ChannelAndPlayer& c) {
    send(ctx.commands, ClientCommand::make<K>(c.channel, c.player));
}

}  // namespace

// Numbers are slot positions plus one, so gaps stay visible: with slots 0 and 2 filled and 1
// empty, the entries are numbered 1 and 3. The comma depends on the text gathered so far, not on
// the index, so empty leading slots leave no stray separator.
std::string list_channels_line(const channels::ChannelState& state) {
    std::string joined;
    for (size_t i = 0; i < state.slots.size(); ++i) {
        if (!state.slots[i]) continue;
        if (!joined.empty()) joined += ", ";
        joined += fmt::format("{}. {}", i + 1, state.slots[i]->name);
    }
    if (joined.empty()) return "You are not in any channels.";
    return fmt::format("Channels: {}", joined);
}

void run_channel_command(HostContext& ctx, channels::ChannelState& state,
                         const quarnel_ui::script::channel::ChannelCommand& command) {
    namespace cmd = quarnel_ui::script::channel::command;
    // The chain has no final else: a verb type without a branch compiles and silently does
    // nothing.
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, cmd::Join>) {
                channels::manual_join_or_leave(state, &ctx.host, c.name);
                send(ctx.commands, ClientCommand::make<ClientCommandKind::JoinChannel>(c.name, c.password));
            } else if constexpr (std::is_same_v<T, cmd::Leave>) {
                // The resolved name is a copy of its own, taken before the notes below change the
                // channel record. It is also what gets sent, so a leave given as a slot number
                // reaches the server as the channel's name.
                std::optional<std::string> name = state.leave_target(c.name);
                if (!name) return;
                channels::manual_join_or_leave(state, &ctx.host, *name);
                state.note_zone_channel_left(*name);
                state.note_custom_channel_left(*name);
                send(ctx.commands, ClientCommand::make<ClientCommandKind::LeaveChannel>(*name));
            } else if constexpr (std::is_same_v<T, cmd::List>) {
                send(ctx.commands, ClientCommand::make<ClientCommandKind::ChannelList>(c.channel));
            } else if constexpr (std::is_same_v<T, cmd::ListAll>) {
                // Answered from the local slots alone; the server is not asked, unlike for List.
                show(ctx.log, list_channels_line(state));
            } else if constexpr (std::is_same_v<T, cmd::Owner>) {
                send(ctx.commands, ClientCommand::make<ClientCommandKind::ChannelOwner>(c.channel));
            } else if constexpr (std::is_same_v<T, cmd::SetOwner>) {
                send_pair<ClientCommandKind::ChannelSetOwner>(ctx, c);
            } else if constexpr (std::is_same_v<T, cmd::SetPassword>) {
                // Built directly and not with send_pair, since the second value is a password, not
                // a player.
                send(ctx.commands, ClientCommand::make<ClientCommandKind::ChannelPassword>(c.channel, c.password));
            } else if constexpr (std::is_same_v<T, cmd::Ban>) {
                send_pair<ClientCommandKind::ChannelBan>(ctx, c);
            } else if constexpr (std::is_same_v<T, cmd::Invite>) {
                send_pair<ClientCommandKind::ChannelInvite>(ctx, c);
            } else if constexpr (std::is_same_v<T, cmd::Kick>) {
                send_pair<ClientCommandKind::ChannelKick>(ctx, c);
            } else if constexpr (std::is_same_v<T, cmd::Moderator>) {
                send_pair<ClientCommandKind::ChannelModerator>(ctx, c);
            } else if constexpr (std::is_same_v<T, cmd::Unmoderator>) {
                send_pair<ClientCommandKind::ChannelUnmoderator>(ctx, c);
            } else if constexpr (std::is_same_v<T, cmd::Mute>) {
                send_pair<ClientCommandKind::ChannelMute>(ctx, c);
            } else if constexpr (std::is_same_v<T, cmd::Unmute>) {
                send_pair<ClientCommandKind::ChannelUnmute>(ctx, c);
            } else if constexpr (std::is_same_v<T, cmd::Unban>) {
                send_pair<ClientCommandKind::ChannelUnban>(ctx, c);
            } else if constexpr (std::is_same_v<T, cmd::Moderate>) {
                send(ctx.commands, ClientCommand::make<ClientCommandKind::ChannelModerate>(c.channel));
            } else if constexpr (std::is_same_v<T, cmd::Announcements>) {
                send(ctx.commands, ClientCommand::make<ClientCommandKind::ChannelAnnouncements>(c.channel));
            }
        },
        command);
}

}  // namespace quarnel_app::ui_chat::host_commands
