// The login driver: with QUARNEL_LOGIN_SMOKE set ("account:password[:character]"), the client logs
// itself in once it has run two seconds at the login screen and ends the run by the outcome: the
// success code when character selection shows, code 1 when the logon fails (unless
// QUARNEL_LOGIN_SMOKE_HOLD keeps the screen up for a look). With a character in the value the run
// goes on and the roster policy takes that character into the world.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/app/app_exit.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/screens/login/intent.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::login::driver {

// Seconds of the program's run before the driver submits.
inline constexpr double kSubmitAfterSeconds = 2.0;

// Where the driver stands between frames.
enum class SmokeStep : uint8_t { Waiting = 0, Submitted = 1, Finished = 2 };
struct SmokeState {
    SmokeStep step = SmokeStep::Waiting;
};

// "Some(Logon(4))", or "None" without a refusal: the refusal as the failure line shows it.
[[nodiscard]] std::string refusal_debug(const std::optional<quarnel_protocol::events::LoginRefusal>& refusal);

// Every frame, in every client state, after the network stage and before the login screenshot.
void debug_login_smoke(engine::Local<SmokeState> state, engine::Option<engine::Res<engine::State<char_select::ClientState>>> client,
                       engine::MessageReader<net::LoginFailedMessage> failed, engine::Res<engine::FrameTime> clock,
                       Attempt attempt, engine::MessageWriter<engine::AppExit> exit);

}  // namespace quarnel_app::login::driver
