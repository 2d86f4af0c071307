// The login policy: turns the network's logon messages into the login screen's status, queue and
// error dialogs, schedules automatic resubmits, runs the QUARNEL_USER / QUARNEL_PASS fast path once
// per run, and ends a run with nobody at the keyboard on a failure that no resubmit can cure.
#pragma once

#include <cstdint>
#include <string>

#include "engine/app/app_exit.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/screens/login/intent.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/screens/realm_select/realms.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::login {

// Seconds before an automatic attempt that failed on the transport is sent again.
inline constexpr float kResubmitSeconds = 3.0f;

// The glue text of the key, or the fallback; `glue` may be null.
[[nodiscard]] std::string login_text(const glue_strings::GlueStrings* glue, std::string_view key,
                                    std::string_view fallback);
// The status line of a logon stage (0 connecting, 1 authenticating, 2 handshaking); none for
// another value.
[[nodiscard]] std::optional<std::string> stage_text(const glue_strings::GlueStrings* glue, uint8_t stage);
// "World(22), 0x16": the refusal and its code in hexadecimal, as the refusal log line shows them.
[[nodiscard]] std::string refusal_label(const quarnel_protocol::events::LoginRefusal& refusal);
// The frame clock in wrapping milliseconds, the queue estimate's time scale.
[[nodiscard]] uint32_t clock_ms(const engine::TimeData& clock);

struct PolicyMessages {
    engine::MessageReader<net::LoginStageMessage> stages;
    engine::MessageReader<net::LoginQueuedMessage> queued;
    engine::MessageReader<net::LoginFailedMessage> failed;
    engine::MessageReader<net::DisconnectedMessage> disconnected;
    using bundle = engine::Bundle<decltype(stages), decltype(queued), decltype(failed), decltype(disconnected)>;
};

// Every frame, in every client state, first in the login chain.
void drive_policy(Attempt attempt, engine::Option<engine::Res<realm_select::Realms>> realms,
                  engine::ResMut<glue::dialog::GlueDialog> dialog,
                  engine::Option<engine::Res<glue_strings::GlueStrings>> strings, engine::Res<engine::FrameTime> clock,
                  PolicyMessages messages, engine::MessageWriter<engine::AppExit> exit);

}  // namespace quarnel_app::login
