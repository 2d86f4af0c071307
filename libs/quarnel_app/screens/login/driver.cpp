/*
 * Drives one automatic login as a small state machine that is called each frame and keeps its step
 * in a system-local value. Waiting turns to Submitted when the credentials are sent, and Submitted
 * to Finished when a failure or character selection is seen. Finished is final, so a run submits
 * at most once.
 */
#include "quarnel_app/screens/login/driver.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/screens/login/smoke.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::login::driver {

namespace sw = quarnel_app::switches;
using char_select::ClientState;

std::string refusal_debug(const std::optional<quarnel_protocol::events::LoginRefusal>& refusal) {
    return refusal ? fmt::format("Some({})", refusal->text()) : std::string("None");
}

namespace {

bool in_state(const engine::Option<engine::Res<engine::State<ClientState>>>& client, ClientState state) {
    // A missing state resource counts as not being in the state, so the driver just keeps waiting.
    return client && (*client)->current == state;
}

// The end of a failed run, unless the hold switch keeps the screen up.
void end_failed(engine::MessageWriter<engine::AppExit>& exit) {
    if (!sw::login_smoke_hold.present()) exit.write(engine::AppExit::error(1));
}

// Step 0: the submission, as one typed on the login screen.
void submit(const std::string& value, Attempt& attempt) {
    const smoke::SmokeSpec spec = smoke::smoke_spec(value);
    engine::log::info("login-smoke: submitting as {}", spec.account);
    attempt.send(spec.account, spec.password, true);
}

// Step 1: a failure, else character selection, else another frame.
SmokeStep await_outcome(const std::string& value, const engine::Option<engine::Res<engine::State<ClientState>>>& client,
                        engine::MessageReader<net::LoginFailedMessage>& failed,
                        engine::MessageWriter<engine::AppExit>& exit) {
    // The reader is drained and the newest failure is the one reported. Failures are looked at
    // before the client state, so a failure wins if both turn up in one frame.
    const net::LoginFailedMessage* last = nullptr;
    while (const net::LoginFailedMessage* m = failed.next()) last = m;
    if (last) {
        engine::log::error("login-smoke: FAILED refusal={} reason={}", refusal_debug(last->failed.refusal), last->failed.text);
        end_failed(exit);
        return SmokeStep::Finished;
    }
    // Returning Submitted leaves the step as it is, and the next frame looks again.
    if (!in_state(client, ClientState::CharSelect)) return SmokeStep::Submitted;
    // A value of "account:password" ends the run here with the success code;
    // "account:password:character" writes no exit.
    if (const std::optional<std::string> character = smoke::smoke_spec(value).character) {
        // The roster policy enters the world with it; the run goes on.
        engine::log::info("login-smoke: reached character select — entering as {}", *character);
    } else {
        engine::log::info("login-smoke: reached character select — done");
        exit.write(engine::AppExit::success());
    }
    return SmokeStep::Finished;
}

}  // namespace

void debug_login_smoke(engine::Local<SmokeState> state, engine::Option<engine::Res<engine::State<ClientState>>> client,
                       engine::MessageReader<net::LoginFailedMessage> failed, engine::Res<engine::FrameTime> clock,
                       Attempt attempt, engine::MessageWriter<engine::AppExit> exit) {
    if (state->step == SmokeStep::Finished) return;
    const std::optional<std::string> value = sw::login_smoke.var();
    if (!value) return;
    if (state->step == SmokeStep::Waiting) {
        // Both must hold: the clock counts from the program's start, so a login screen reached
        // after 5 seconds is submitted on its first frame here.
        if (in_state(client, ClientState::Login) && clock->elapsed_secs_f64() > kSubmitAfterSeconds) {
            submit(*value, attempt);
            state->step = SmokeStep::Submitted;
        }
        return;
    }
    state->step = await_outcome(*value, client, failed, exit);
}

}  // namespace quarnel_app::login::driver
