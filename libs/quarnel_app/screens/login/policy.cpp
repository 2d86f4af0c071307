/*
 * Turns the network's logon messages into dialog changes, resubmits and exits. drive_policy
 * returns early on a quiet frame; otherwise it hands one PolicyFrame to its steps in a fixed
 * order: environment login, stage texts, queue, failures, disconnects, resubmit. The steps write
 * the same intent and dialog, so a later one builds on what an earlier one left. None but the last
 * sends: the others set or clear resubmit_at and the credentials it needs.
 */
#include "quarnel_app/screens/login/policy.hpp"

#include <fmt/format.h>

#include <chrono>

#include "engine/core/log.hpp"
#include "quarnel_app/screens/login/fail_text.hpp"
#include "quarnel_app/game/run_mode.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::login {

using glue::dialog::GlueDialog;
using glue::dialog::GlueDialogKind;
using glue_strings::GlueStrings;
using quarnel_protocol::events::LoginRefusal;

std::string login_text(const GlueStrings* glue, std::string_view key, std::string_view fallback) {
    return glue ? glue->text(key, fallback) : std::string(fallback);
}

// An unknown stage gives no text, and apply_stages then leaves the dialog as it was.
std::optional<std::string> stage_text(const GlueStrings* glue, uint8_t stage) {
    switch (stage) {
        case 0: return login_text(glue, "LOGIN_STATE_CONNECTING", "Connecting");
        case 1: return login_text(glue, "LOGIN_STATE_AUTHENTICATING", "Authenticating");
        case 2: return login_text(glue, "LOGIN_STATE_HANDSHAKING", "Handshaking");
        default: return std::nullopt;
    }
}

// The width of four counts the 0x prefix, so result 4 ends the label as 0x04 and result 26 as
// 0x1a.
std::string refusal_label(const LoginRefusal& refusal) {
    return fmt::format("{}, {:#04x}", refusal.text(), unsigned(refusal.result));
}

// Whole seconds and the rest are converted apart: 2.345 s gives 2 * 1000 + 345 = 2345. The
// unsigned result wraps to 0 after about 49.7 days.
uint32_t clock_ms(const engine::TimeData& clock) {
    const auto elapsed = clock.elapsed();
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - whole);
    return uint32_t(uint64_t(whole.count())) * 1000u + uint32_t(nanos.count() / 1'000'000);
}

namespace {

// Shared by the steps of one frame.
struct PolicyFrame {
    LoginIntent& intent;
    GlueDialog& dialog;
    const GlueStrings* glue;
    float now;
    // True when the login driver or a player started the attempt; a failure then does not end the
    // process.
    bool attended;
};

bool is_kind(const GlueDialog& d, GlueDialogKind kind) { return d.kind == kind; }

// With kind empty, is_kind is false for each kind, so later steps treat the dialog as closed.
void close_policy_dialog(GlueDialog& d) {
    d.set_text("");
    d.kind.reset();
}

void exit_when_driverless(const std::string& reason, engine::MessageWriter<engine::AppExit>& exit) {
    if (run_mode::fatal_when_driverless(reason)) exit.write(engine::AppExit::error(1));
}

void consider_env_fast_path(PolicyFrame& f) {
    if (f.intent.env_checked) return;
    // Set before the checks below, so a run that declines the fast path does not consider it
    // again.
    f.intent.env_checked = true;
    namespace sw = quarnel_app::switches;
    if (!run_mode::env_login() || sw::login_smoke.set()) return;
    std::string account = sw::user.var().value_or("");
    std::string password = sw::pass.var().value_or("");
    engine::log::info("login: env fast path — auto-submitting as {}", account);
    f.intent.credentials = Credentials{std::move(account), std::move(password)};
    // Due at once: resubmit_when_due, at the end of the same drive_policy call, can already send
    // it.
    f.intent.resubmit_at = f.now;
}

void apply_stages(PolicyFrame& f, engine::MessageReader<net::LoginStageMessage>& stages) {
    for (const net::LoginStageMessage* m : stages.read()) {
        // Skipped messages still count as read, so an old stage cannot appear in a Status dialog
        // opened later.
        if (!is_kind(f.dialog, GlueDialogKind::Status)) continue;
        if (auto text = stage_text(f.glue, m->stage.stage)) f.dialog.set_text(*text);
    }
}

void apply_queued(PolicyFrame& f, engine::MessageReader<net::LoginQueuedMessage>& queued, uint32_t now_ms) {
    for (const net::LoginQueuedMessage* m : queued.read()) {
        const auto& q = m->queued;
        if (!is_kind(f.dialog, GlueDialogKind::Queued)) f.dialog.open_queued(q.realm);
        // Without a position the estimate gets no sample, but the dialog still opens.
        if (q.position) f.dialog.queue.sample(*q.position, now_ms);
        engine::log::info("login: queued for {} at position {}", q.realm.value_or("the realm"),
                          q.position ? fmt::format("{}", *q.position) : std::string("unknown"));
    }
}

void refresh_queue_text(PolicyFrame& f, uint32_t now_ms) {
    if (!is_kind(f.dialog, GlueDialogKind::Queued)) return;
    f.dialog.set_text(f.dialog.queue.text(now_ms, f.dialog.queue_realm, f.glue));
}

void drop_credentials(LoginIntent& intent) {
    intent.credentials.reset();
    intent.resubmit_at.reset();
}

// Three outcomes: a terminal failure and a refusal both drop the credentials, so no resubmit
// follows; a failure without a refusal keeps them, since the same logon may work later.
void apply_failure(PolicyFrame& f, const quarnel_protocol::events::LoginFailed& failed,
                   engine::MessageWriter<engine::AppExit>& exit) {
    f.intent.pending = false;
    f.intent.at_roster = false;
    if (failed.terminal) {
        engine::log::warn("login: {}", failed.text);
        drop_credentials(f.intent);
        f.dialog.open_error(failed.text);
        if (!f.attended)
            exit_when_driverless(fmt::format("terminal login failure with nobody at the keyboard ({})", failed.text), exit);
        return;
    }
    if (!failed.refusal) {
        // The player gets the error and decides when to try again; no resubmit is scheduled here.
        if (f.intent.interactive) {
            engine::log::warn("login: {}", failed.text);
            f.dialog.open_error(fail_text(f.glue, FailKind::None, 0, failed.dial));
            return;
        }
        engine::log::debug("login: transport failure ({}) — retrying", failed.text);
        if (f.intent.credentials) f.intent.resubmit_at = f.now + kResubmitSeconds;
        return;
    }
    const LoginRefusal& refusal = *failed.refusal;
    const std::string label = refusal_label(refusal);
    engine::log::warn("login: refused ({}) — {}", label, failed.text);
    drop_credentials(f.intent);
    const FailKind kind = refusal.server == LoginRefusal::Server::Logon ? FailKind::Logon : FailKind::World;
    f.dialog.open_error(fail_text(f.glue, kind, refusal.result, std::nullopt));
    if (!f.attended) exit_when_driverless(fmt::format("refused ({}) and no resubmit can change it", label), exit);
}

// A disconnect with a dialog ends the logon for good. Without one the kept credentials are used
// again, after kResubmitSeconds on an error, else in this same frame.
void apply_disconnect(PolicyFrame& f, const net::DisconnectedMessage& m) {
    f.intent.at_roster = false;
    f.intent.pending = false;
    if (m.show_dialog) {
        engine::log::warn("login: {} — session over, back to the login screen", m.reason);
        drop_credentials(f.intent);
        f.dialog.open_error(login_text(f.glue, "DISCONNECTED", "Disconnected from server"));
        return;
    }
    if (f.intent.credentials) f.intent.resubmit_at = m.error ? f.now + kResubmitSeconds : f.now;
}

void resubmit_when_due(PolicyFrame& f, Attempt& attempt) {
    LoginIntent& i = f.intent;
    // Waits while an attempt is out or the character list is there. A time equal to now counts as
    // due, which the immediate resubmits rely on.
    if (i.at_roster || i.pending || !i.resubmit_at || f.now < *i.resubmit_at) return;
    if (!i.credentials) {
        i.resubmit_at.reset();
        return;
    }
    // Nobody asked for this attempt, so nothing covers the form while it waits or retries.
    const Credentials c = *i.credentials;
    // The arguments view the local copy because send replaces the intent's credentials before it
    // fills the request.
    attempt.send(c.account, c.password, false);
}

}  // namespace

void drive_policy(Attempt attempt, engine::Option<engine::Res<realm_select::Realms>> realms,
                  engine::ResMut<GlueDialog> dialog, engine::Option<engine::Res<GlueStrings>> strings,
                  engine::Res<engine::FrameTime> clock, PolicyMessages messages,
                  engine::MessageWriter<engine::AppExit> exit) {
    const float now = clock->elapsed_secs();
    const uint32_t now_ms = clock_ms(*clock);
    const GlueStrings* glue = strings ? &**strings : nullptr;
    const bool realm_list_open = realms && (*realms)->is_open;
    // Quiet frames leave both resources unmarked.
    const bool busy = !attempt.intent.get().env_checked || !messages.stages.is_empty() ||
                      !messages.queued.is_empty() || !messages.failed.is_empty() ||
                      !messages.disconnected.is_empty() || attempt.intent.get().resubmit_at.has_value() ||
                      (realm_list_open && dialog.get().kind == GlueDialogKind::Status) ||
                      dialog.get().kind == GlueDialogKind::Queued;
    if (!busy) return;
    LoginIntent& intent = attempt.intent.edit();
    // attended is fixed here, before a resubmit at the end of the frame sets interactive to false.
    PolicyFrame f{intent, dialog.edit(), glue, now,
                  quarnel_app::switches::login_smoke.set() || intent.interactive};

    consider_env_fast_path(f);
    apply_stages(f, messages.stages);
    // The realm list takes the place of the Status dialog; a queue message in the same frame can
    // still open its own.
    if (realm_list_open && is_kind(f.dialog, GlueDialogKind::Status)) close_policy_dialog(f.dialog);
    apply_queued(f, messages.queued, now_ms);
    refresh_queue_text(f, now_ms);
    // Failures go before disconnects: a refusal has then dropped the credentials, and a disconnect
    // behind it finds nothing to resubmit.
    for (const net::LoginFailedMessage* m : messages.failed.read()) apply_failure(f, m->failed, exit);
    for (const net::DisconnectedMessage* m : messages.disconnected.read()) apply_disconnect(f, *m);
    resubmit_when_due(f, attempt);
}

}  // namespace quarnel_app::login
