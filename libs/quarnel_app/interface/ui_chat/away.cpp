/*
 * Tracks locally whether the player is away and works out the lines and messages that go with each
 * change. The toggle and clear functions return an AwayChange, a local line and the text to send,
 * and leave showing and sending to their callers. Two systems work on the mirror:
 * reconcile_afk_mirror copies the away flag from the player's object when watched flags change,
 * and movement_clears_afk ends the state on a movement key. Between those flag changes a local
 * change stands, so the mirror can run ahead of the object.
 */
#include "quarnel_app/interface/ui_chat/away.hpp"

#include <utility>

#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/host_commands.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::ui_chat::away {

namespace {

// A missing host or string gives empty text instead of no value, so callers always have something
// to pass on.
std::string global_or_empty(const UiScript* host, std::string_view name) {
    if (host == nullptr) return {};
    return host->global_string(name).value_or(std::string{});
}

}  // namespace

// Works in one pass, so percent signs inside the argument are never read as format. "%s is 100%%"
// with "Bo" gives "Bo is 100%"; a second %s, another pair such as %d and a lone % at the end stay
// as written.
std::string fill_one(std::string_view format, std::string_view argument) {
    std::string out;
    out.reserve(format.size() + argument.size());
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        // Both characters of the pair are consumed here, so in "%%s" the s is plain text and the
        // result is "%s".
        const char next = format[++i];
        if (next == 's' && !filled) {
            out += argument;
            filled = true;
        } else if (next == '%') {
            out += '%';
        } else {
            out += '%';
            out += next;
        }
    }
    return out;
}

void reconcile(AfkMirror& mirror, AfkMirrorMemo& memo, std::optional<uint32_t> player_flags) {
    // Without a player object the mirror keeps its value, but forgetting the flags makes the next
    // object count as changed and set the mirror afresh.
    if (!player_flags) {
        memo.seen = false;
        return;
    }
    constexpr uint32_t watched = kFlagAway | kFlagBusy | kFlagGameMaster;
    // Copying the flag on every pass would undo a local toggle before the object reflects it. A
    // change in the busy or game master flag also copies the away flag.
    const bool changed = !memo.seen || ((*player_flags ^ memo.flags) & watched) != 0;
    memo.seen = true;
    memo.flags = *player_flags;
    if (changed) mirror.away = *player_flags & kFlagAway;
}

// A setting without a value counts as on.
bool auto_clear_afk(const cvars::Cvars& cvars) { return cvars.flag("autoClearAFK").value_or(true); }

// Looks at fresh presses, so a key held down since earlier does not count. Turning and jumping
// count as movement too.
bool movement_pressed(const bindings::BindingsState& bindings) {
    using bindings::Input;
    for (const Input i : {Input::MoveForward, Input::MoveBackward, Input::TurnLeft, Input::TurnRight, Input::StrafeLeft,
                          Input::StrafeRight, Input::Jump})
        if (bindings.just_pressed(i)) return true;
    return false;
}

// The returned text is empty on purpose: an AFK message without text is what ends the state when
// sent.
AwayChange clear_afk(AfkMirror& mirror, const UiScript* host) {
    mirror.away = 0;
    return {global_or_empty(host, "CLEARED_AFK"), {}};
}

std::optional<AwayChange> clear_on_movement(AfkMirror& mirror, const bindings::BindingsState& bindings,
                                            const cvars::Cvars& cvars, const UiScript* host) {
    if (!mirror.is_away() || !auto_clear_afk(cvars) || !movement_pressed(bindings)) return std::nullopt;
    return clear_afk(mirror, host);
}

// There are three outcomes: a present player is marked away, an away player with empty text is
// cleared, and an away player with new text stays away and sends that text without a local line.
AwayChange toggle_afk(AfkMirror& mirror, std::string_view text, const UiScript* host) {
    if (!mirror.is_away()) {
        std::string message = text.empty() ? global_or_empty(host, "DEFAULT_AFK_MESSAGE") : std::string(text);
        std::optional<std::string> line;
        // Without the format string there is no local line, but the message is still returned for
        // sending.
        if (host != nullptr)
            if (auto format = host->global_string("MARKED_AFK_MESSAGE")) line = fill_one(*format, message);
        mirror.away = 1;
        return {std::move(line), std::move(message)};
    }
    if (text.empty()) return clear_afk(mirror, host);
    return {std::nullopt, std::string(text)};
}

// Changes no state of its own, since busy is read from the flags passed in. Unlike the AFK toggle,
// new text while already busy shows the marked line again.
AwayChange toggle_dnd(uint32_t player_flags, std::string_view text, const UiScript* host) {
    if (text.empty() && (player_flags & kFlagBusy) != 0) return {global_or_empty(host, "CLEARED_DND"), {}};
    std::string message = text.empty() ? global_or_empty(host, "DEFAULT_DND_MESSAGE") : std::string(text);
    std::optional<std::string> line;
    if (host != nullptr)
        if (auto format = host->global_string("MARKED_DND")) line = fill_one(*format, message);
    return {std::move(line), std::move(message)};
}

net::ClientCommand afk_command(std::string text) {
    return net::ClientCommand::make<net::ClientCommandKind::Chat>(net::ChatKind::Afk, std::nullopt, std::move(text),
                                                                  std::nullopt);
}

void send_afk(net::NetCommands* commands, std::string text) {
    // The result is dropped, so a missing connection or a failed send passes silently.
    if (commands != nullptr) (void)commands->send(afk_command(std::move(text)));
}

void reconcile_afk_mirror(engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>> player,
                          engine::ResMut<AfkMirror> mirror, engine::ResMut<AfkMirrorMemo> memo) {
    std::optional<uint32_t> flags;
    for (auto [store] : player) flags = store.fields.player_flags();
    // Only a change of the mirror marks it changed.
    AfkMirror next = mirror.get();
    // The memo is rewritten on every run, so it bypasses change detection; otherwise it would
    // count as changed each time.
    reconcile(next, memo.bypass_change_detection(), flags);
    if (next.away != mirror.get().away) mirror.edit() = next;
}

void movement_clears_afk(engine::Res<bindings::BindingsState> bindings, engine::Res<cvars::Cvars> cvars,
                         engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                         engine::Option<engine::ResMut<net::NetCommands>> commands, engine::ResMut<feed::ChatLog> log,
                         engine::ResMut<AfkMirror> mirror) {
    // Every frame reads the mirror; only a clearing writes it.
    if (!mirror.get().is_away()) return;
    AfkMirror next = mirror.get();
    const UiScript* seam = host ? &(*host)->seam() : nullptr;
    auto change = clear_on_movement(next, *bindings, *cvars, seam);
    if (!change) return;
    // The mirror is cleared before anything is sent and does not depend on the send succeeding.
    mirror.edit() = next;
    if (change->line) host_commands::show(log.edit(), std::move(*change->line));
    send_afk(commands ? &(*commands).edit() : nullptr, std::move(change->text));
}

}  // namespace quarnel_app::ui_chat::away
