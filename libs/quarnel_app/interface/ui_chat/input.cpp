/*
 * Turns one frame of queued chat input into sent commands, messages and chat log lines, in two
 * stages. collect empties the script host's queues into a list of parsed items, and
 * drain_chat_input then walks that list and hands each item to the handler for its kind. Plain
 * speech leaves during the first stage, so it goes out ahead of the listed items, even of a slash
 * line typed before it. The console and the instruments need the whole World and are deferred
 * through engine::Commands, while targeting, assist and follow requests are gathered during the
 * walk and written after it.
 */
#include "quarnel_app/interface/ui_chat/input.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "quarnel_app/interface/console.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/sound/emote.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/emotes.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/instruments.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/channel/state.hpp"
#include "quarnel_ui/script/chat_misc/state.hpp"
#include "quarnel_ui/strings.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_app::ui_chat::input {

namespace chat = parse::chat;

// The payload order is chat kind, target, text, language; the language is spelled as uint32_t so
// that it is not passed as a plain int.
net::ClientCommand say_command(std::string text) {
    return net::ClientCommand::make<net::ClientCommandKind::Chat>(net::ChatKind::Say, std::nullopt, std::move(text),
                                                                  uint32_t{0});
}

void send_plain(net::NetCommands* commands, std::string text) {
    // The text has been moved into the command by the time a failure is known, so the warning
    // cannot quote the dropped line.
    if (!host_commands::send(commands, say_command(std::move(text))))
        engine::log::warn("chat: not connected; line dropped");
}

std::vector<WorkItem> collect(quarnel_ui::script::UiScript& host, const sound::emote::EmoteSounds* emotes,
                              const commands::SlashCommands& table, net::NetCommands* commands) {
    // The order of the pushes is the order of the later walk: a DoEmote request is handled before
    // a slash line typed in the same frame.
    std::vector<WorkItem> work;
    for (quarnel_ui::script::chat_misc::EmoteRequest& request : host.take_emote_requests()) {
        // Without a sound table the id stays empty and the request ends like an unknown token: a
        // warning, no work item, and the loop goes on with the next request.
        std::optional<uint32_t> id = emotes != nullptr ? emotes->text_id(request.token) : std::nullopt;
        if (!id) {
            engine::log::warn("chat: DoEmote({}): no EmotesText row for that token", parse::display_literal(request.token));
            continue;
        }
        work.push_back({{}, chat::TextEmote{*id, std::move(request.target)}});
    }
    for (auto [low, high] : host.take_roll_requests()) work.push_back({{}, chat::Roll{low, high}});
    for (std::string& name : host.take_uninvite_requests()) work.push_back({{}, chat::Uninvite{{std::move(name)}}});
    // Braced initialisers are evaluated left to right, so the line is copied into the item before
    // it is moved into the Console value. Swapping the two would leave the item's line empty.
    for (std::string& line : host.take_console_lines()) work.push_back({line, chat::Console{std::move(line)}});
    for (quarnel_ui::script::channel::ChannelCommand& command : host.take_channel_commands())
        work.push_back({{}, chat::Channel{std::move(command)}});
    for (const std::string& typed : host.take_chat_input()) {
        // A view is enough for the tests below; whatever is sent or stored gets a string of its
        // own, because the view must not outlive this pass of the loop.
        const std::string_view line = quarnel_ui::toc::trim(typed);
        if (line.empty()) continue;
        if (line.front() != '/') {
            send_plain(commands, std::string(line));
            continue;
        }
        // The trimmed line is kept beside its parsed form, since pass_to_interface splits it again
        // and text_emote quotes it in the log.
        work.push_back({std::string(line), parse::parse_slash_line(line, table)});
    }
    return work;
}

void pass_to_interface(quarnel_ui::script::UiScript& host, feed::ChatLog& log, std::string_view line) {
    // For "/foo bar" the slash is cut off and "foo bar" is split into a word and its argument for
    // the interface. A handled command ends here; an unhandled one, or a line without a slash,
    // falls through to the help text, which is skipped when the interface has no such string.
    if (line.starts_with('/')) {
        auto [word, argument] = parse::split_word(quarnel_ui::toc::trim(line.substr(1)));
        if (host.run_slash_command(word, argument)) return;
    }
    if (auto help = quarnel_ui::strings::global(host.lua(), "HELP_TEXT_SIMPLE")) host_commands::show(log, *help);
}

namespace {

// A snapshot of the local player. With no player entity the defaults stand: no entity, GUID 0 and
// a default body.
struct SelfFacts {
    std::optional<engine::Entity> entity;
    uint64_t guid = 0;
    emotes::EmoteBody body;
};

SelfFacts self_facts(const SelfQuery& self, const ui_loot::LootKneel* kneel) {
    SelfFacts facts;
    // Only the first match is read. Movement and object fields are optional components, so a
    // player lacking one keeps the body's defaults for that part.
    for (auto [entity, guid, movement, store, engaged] : self) {
        facts.entity = entity;
        facts.guid = guid.value;
        if (movement != nullptr) {
            facts.body.movement_flags = movement->flags;
            facts.body.movement_kind = movement->stand_state;
            facts.body.speed = movement->speed;
        }
        if (store != nullptr) {
            facts.body.unit_flags = store->fields.unit_flags();
            facts.body.dead = store->fields.unit_reads_dead();
            facts.body.channelling = store->fields.unit_channel_spell() != 0;
        }
        facts.body.engaged = engaged != nullptr;
        break;
    }
    // The kneel comes from a resource rather than from the entity, so it is set even when the
    // query found nobody.
    facts.body.loot_kneel = kneel != nullptr && kneel->kneel;
    return facts;
}

// Borrows from the locals and parameters of drain_chat_input, so it must not be kept beyond that
// call or captured in a queued command.
struct EmoteContext {
    const sound::emote::EmoteSounds* emotes;
    const SelfFacts& self;
    const target::Selection* selection;
    const names::NameCache* names;
    net::NetCommands* commands;
    engine::ResMut<creature_anim::PlaySeq>& seq;
    ChatOut& out;
};

// The plan is decided first, and a refused or suppressed emote returns before anything is written
// or sent. An allowed one plays locally before the send is tried, so the player sees it even when
// there is no connection.
void text_emote(EmoteContext& ctx, const WorkItem& item, const chat::TextEmote& emote) {
    const emotes::EmoteRows rows = emotes::emote_rows(ctx.emotes ? &ctx.emotes->catalog : nullptr, emote.id);
    const emotes::EmotePlan plan = emotes::plan_emote(rows, ctx.self.body);
    if (plan.verdict == emotes::EmotePlan::Verdict::RefusedMoving) {
        engine::log::debug("chat: emote {} refused — moving (ERR_NOEMOTEWHILERUNNING)", emote.id);
        if (ctx.out.errors) (*ctx.out.errors)->push("ERR_NOEMOTEWHILERUNNING");
        return;
    }
    if (plan.verdict == emotes::EmotePlan::Verdict::Suppressed) {
        engine::log::debug("chat: emote {} suppressed (eligible {}, awake-or-posture {}, stand {})", emote.id,
                           plan.eligible, plan.awake_or_posture, ctx.self.body.movement_kind);
        return;
    }
    if (ctx.self.entity) ctx.out.sheath.write({*ctx.self.entity, 0, false});
    // A stand state wins over an animation, so one emote writes at most one of the two. The stand
    // request names no entity and goes out without one; the animation needs the player's entity
    // and takes the next number of the play sequence.
    if (plan.stand_state)
        ctx.out.stand.write({*plan.stand_state});
    else if (plan.anim && ctx.self.entity)
        ctx.out.anims.write({*ctx.self.entity, ctx.seq.edit().next(), *plan.anim, false});

    std::optional<uint64_t> named;
    // A target beginning with '%' is not looked up as a player name; it reaches emote_target as
    // typed, with named left empty.
    if (emote.target && !emote.target->starts_with('%') && ctx.names != nullptr)
        if (auto found = ctx.out.lookup.find(*ctx.names, *emote.target)) named = found->second;
    const std::optional<uint64_t> selected = ctx.selection != nullptr ? ctx.selection->target : std::nullopt;
    const uint64_t target = emotes::emote_target(emote.target, named, selected, ctx.self.guid);
    if (host_commands::send(ctx.commands,
                            net::ClientCommand::make<net::ClientCommandKind::TextEmote>(emote.id, target)))
        engine::log::info("chat: sent {}", parse::display_literal(item.line));
    else
        engine::log::warn("chat: not connected; dropped {}", parse::display_literal(item.line));
}

// Console lines run with the whole world once the engine applies the queued commands.
void queue_console(engine::Commands& commands, std::string line) {
    // The closure owns the line, because it runs after this function has returned. The chat log is
    // fetched only after the command has run; without one the command still runs and its output is
    // dropped.
    commands.queue([line = std::move(line)](engine::World& world) {
        std::vector<std::string> output = console::execute(world, line);
        if (auto* log = world.res_mut<feed::ChatLog>())
            for (std::string& text : output) host_commands::show(*log, std::move(text));
    });
}

// The instruments read the whole world, so they run once the engine applies the queued commands.
void queue_instruments(engine::Commands& commands, std::vector<parse::ParsedChat> items) {
    commands.queue([items = std::move(items)](engine::World& world) {
        for (const parse::ParsedChat& item : items) instruments::carry_out(world, item);
    });
}

}  // namespace

void drain_chat_input(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                      engine::ResMut<feed::ChatLog> log, engine::ResMut<channels::ChannelState> channel_state,
                      engine::Option<engine::ResMut<net::NetCommands>> sender,
                      engine::Option<engine::Res<sound::emote::EmoteSounds>> emotes,
                      engine::Option<engine::Res<target::Selection>> selection,
                      engine::Option<engine::Res<ui_party::GroupState>> group,
                      engine::Option<engine::Res<names::NameCache>> names, SelfQuery self,
                      engine::Option<engine::Res<ui_loot::LootKneel>> kneel, engine::ResMut<creature_anim::PlaySeq> seq,
                      engine::Option<engine::Res<commands::SlashCommands>> table, ChatOut out) {
    if (!host) return;
    // Taking the interface's queues and sending are no changes of either resource.
    quarnel_ui::script::UiScript& vm = (*host).bypass_change_detection();
    net::NetCommands* commands = sender ? &(*sender).bypass_change_detection() : nullptr;
    const sound::emote::EmoteSounds* sounds = emotes ? &**emotes : nullptr;
    // Stands in when there is no table resource, so slash lines are still parsed. It is static so
    // that it is built once rather than each frame.
    static const commands::SlashCommands kEmpty;
    // Plain lines are already sent when this returns, so an empty list does not mean that nothing
    // was typed.
    std::vector<WorkItem> work = collect(vm, sounds, table ? **table : kEmpty, commands);
    if (work.empty()) return;

    // Edit access is asked for only past the early return, so a frame without work items leaves
    // the log untouched.
    feed::ChatLog& chat_log = log.edit();
    host_commands::Requests requests;
    host_commands::HostContext ctx{vm,
                                   chat_log,
                                   requests,
                                   commands,
                                   selection ? &**selection : nullptr,
                                   names ? &**names : nullptr,
                                   group ? &**group : nullptr};
    // Taken once for the whole list: the second emote of a frame is judged by the posture the
    // player had before the first.
    const SelfFacts facts = self_facts(self, kneel ? &**kneel : nullptr);
    EmoteContext emote_ctx{sounds, facts, ctx.selection, ctx.names, commands, seq, out};
    std::vector<parse::ParsedChat> instrument_items;
    for (const WorkItem& item : work) {
        // Instruments are set aside for the World; the last branch takes every alternative not
        // named before it, so a new kind that needs its own handler must be tested above it.
        if (instruments::is_instrument(item.parsed))
            instrument_items.push_back(item.parsed);
        else if (const auto* emote = std::get_if<chat::TextEmote>(&item.parsed))
            text_emote(emote_ctx, item, *emote);
        else if (std::holds_alternative<chat::PassToInterface>(item.parsed))
            pass_to_interface(vm, chat_log, item.line);
        else if (const auto* channel = std::get_if<chat::Channel>(&item.parsed))
            host_commands::run_channel_command(ctx, channel_state.edit(), channel->command);
        else
            host_commands::run_host_item(ctx, item.parsed);
    }
    // Written after the walk and grouped by kind, so the typed order survives within a kind but
    // not between kinds.
    for (auto& r : requests.targets) out.targets.write(std::move(r));
    for (auto& r : requests.assists) out.assists.write(std::move(r));
    for (auto& r : requests.follows) out.follows.write(std::move(r));
    for (auto& line : requests.console_lines) queue_console(out.commands, std::move(line));
    if (!instrument_items.empty()) queue_instruments(out.commands, std::move(instrument_items));
}

}  // namespace quarnel_app::ui_chat::input
