/*
 * Measures how long the player has given no input and acts on it. stamp_input moves LastInput
 * forward, and idle_handler compares it with the same clock, gathers the facts and lets idle_step
 * decide. The decision comes back as an IdleOutcome, so idle_step itself changes nothing but the
 * mirror it is given, and the handler carries out the rest. stamp_input has to run first in a
 * frame, or input that ends a long idle spell would come too late to stop that frame's rules.
 */
#include "quarnel_app/interface/ui_chat/idle.hpp"

#include <utility>

#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/host_commands.hpp"
#include "quarnel_app/interface/ui_logout/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/session/state.hpp"

namespace quarnel_app::ui_chat::idle {

// Auto-repeats do not count: a key held for 300 seconds with no other input gives one press at the
// start, and the player is then idle.
bool had_input(std::span<const engine::platform::KeyboardInput* const> keys, size_t mouse_buttons, size_t wheels,
               glm::vec2 motion) {
    if (mouse_buttons > 0 || wheels > 0 || motion.x != 0.0f || motion.y != 0.0f) return true;
    for (const auto* key : keys)
        if (!key->repeat) return true;
    return false;
}

IdleBody idle_body(const net::ObjectStore& player, const player::follow::FollowState* follow,
                   const player::approach::Approach* approach) {
    IdleBody body;
    body.unit_flags = player.fields.unit_flags();
    body.stand_state = player.fields.unit_stand_state();
    body.mount_display = player.fields.unit_mount_display_id();
    body.following = follow != nullptr && follow->followee.has_value();
    body.approaching = approach != nullptr && !approach->idle();
    return body;
}

// Fractions are cut off, so 299.9 seconds count as 299 and stay below the 300-second mark. The
// future check keeps a negative span from reaching the thresholds.
std::optional<int64_t> idle_seconds(engine::Duration now, engine::Duration last_input) {
    if (last_input > now) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(now - last_input).count();
}

namespace {

// The line and the request go together, and both stop once the logout is pending. A missing
// IDLE_MESSAGE drops the line but not the logout.
void logout_rule(const IdleFacts& facts, const UiScript& host, IdleOutcome& out) {
    if (facts.logout_pending) return;
    if (auto line = host.global_string("IDLE_MESSAGE")) out.lines.push_back(std::move(*line));
    out.logout = true;
}

// Sitting is for a character standing free: not in combat, mounted, following, walking to a
// target, or on a flight.
bool free_to_sit(const IdleBody& body) {
    // Stand state 0 is required, so the request ends once the character sits. Both flags are
    // tested with one mask, 0x180000; either bit is enough to refuse.
    return body.stand_state == 0 && (body.unit_flags & (kUnitInCombat | kUnitOnTaxi)) == 0 &&
           body.mount_display == 0 && !body.following && !body.approaching;
}

// Sitting is decided before the away check, so a character already marked away is still sat down
// when it stands free. Combat prevents the sit but not the mark; a flight prevents both.
void afk_rule(const IdleBody& body, away::AfkMirror& mirror, const UiScript& host, IdleOutcome& out) {
    if (free_to_sit(body)) out.sit = true;
    if (mirror.is_away() || (body.unit_flags & kUnitOnTaxi) != 0) return;
    // Missing global strings become empty text, and the mark is still made.
    std::string text = host.global_string("DEFAULT_AFK_MESSAGE").value_or(std::string{});
    out.lines.push_back(away::fill_one(host.global_string("MARKED_AFK_MESSAGE").value_or(std::string{}), text));
    mirror.away = 1;
    out.afk = std::move(text);
}

}  // namespace

// The two rules exclude each other: at 1800 seconds or more only the logout rule runs, with no sit
// and no AFK mark. The logout needs no player object, the AFK rule does.
IdleOutcome idle_step(const IdleFacts& facts, away::AfkMirror& mirror, const UiScript* host) {
    IdleOutcome out;
    const auto idle = idle_seconds(facts.now, facts.last_input);
    if (!idle || *idle < kMarkAfter.count() || host == nullptr) return out;
    if (*idle >= kLogoutAfter.count())
        logout_rule(facts, *host, out);
    else if (facts.player)
        afk_rule(*facts.player, mirror, *host, out);
    return out;
}

void stamp_input(engine::Res<engine::RealTime> clock, engine::ResMut<LastInput> last,
                 engine::MessageReader<engine::platform::KeyboardInput> keys,
                 engine::MessageReader<engine::platform::MouseButtonInput> buttons,
                 engine::MessageReader<engine::platform::MouseWheel> wheels,
                 engine::Option<engine::Res<engine::platform::InputState>> input) {
    // All three readers are read before the decision, whatever the first one finds.
    const auto pressed = keys.read();
    const size_t button_count = buttons.read().size();
    const size_t wheel_count = wheels.read().size();
    const glm::vec2 motion = input ? (*input)->motion.delta : glm::vec2(0.0f);
    if (!had_input(pressed, button_count, wheel_count, motion)) return;
    // The clock never goes back, but a stamp never moves the last input back either.
    if (clock->elapsed() > last.get().at) last.edit().at = clock->elapsed();
}

// Returns at the first match, so the loop body runs at most once.
std::optional<IdleBody> IdleBodySource::body() {
    for (auto [store] : player)
        return idle_body(store, follow ? &**follow : nullptr, approach ? &**approach : nullptr);
    return std::nullopt;
}

void idle_handler(engine::Res<engine::RealTime> clock, engine::Res<LastInput> last,
                  engine::Option<engine::NonSend<ui_script::InstalledHost>> host, IdleBodySource body,
                  engine::ResMut<away::AfkMirror> mirror, engine::ResMut<feed::ChatLog> log,
                  engine::Option<engine::ResMut<net::NetCommands>> commands,
                  engine::MessageWriter<player::StandStateRequest> stand,
                  engine::Option<engine::Res<ui_logout::LogoutState>> logout) {
    // Repeats the threshold test of idle_step so that the facts are not gathered on the frames
    // where nothing can happen.
    const auto idle = idle_seconds(clock->elapsed(), last->at);
    // Most frames: the player is at the keyboard.
    if (!idle || *idle < kMarkAfter.count() || !host) return;

    IdleFacts facts;
    facts.now = clock->elapsed();
    facts.last_input = last->at;
    facts.player = body.body();
    facts.logout_pending = logout && (*logout)->awaiting_response;
    // The rules work on a copy, and the shared mirror is opened for editing only when its away
    // value has changed.
    away::AfkMirror next = mirror.get();
    IdleOutcome out = idle_step(facts, next, &(*host)->seam());
    if (next.away != mirror.get().away) mirror.edit() = next;

    for (std::string& line : out.lines) host_commands::show(log.edit(), std::move(line));
    if (out.sit) stand.write(player::StandStateRequest{kSit});
    if (out.logout) {
        // As if the interface had called its logout verb; the logout drain takes it from there.
        if (auto* vm = (*host)->current()) vm->queue_session_request(quarnel_ui::script::session::SessionRequest::Logout);
    }
    // The text was composed by afk_rule and is moved out here, its last use. An empty text is
    // still sent, because the optional, not the text, says whether to mark.
    if (out.afk) away::send_afk(commands ? &(*commands).edit() : nullptr, std::move(*out.afk));
}

}  // namespace quarnel_app::ui_chat::idle
