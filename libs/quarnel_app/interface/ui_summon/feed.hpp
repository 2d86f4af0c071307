// The summon confirmation as the interface sees it: every frame the summoner's name, the area's name
// and the time left, and "CONFIRM_SUMMON" once per offer; after the interface's input, one answer to
// the server for each ConfirmSummon call. A session's end clears the offer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_summon/state.hpp"

namespace quarnel_app::area {
struct AreaTableRes;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct DisconnectedMessage;
struct NetCommands;
}  // namespace quarnel_app::net
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_summon {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using Clock = engine::Option<engine::Res<engine::RealTime>>;

// The trace tag of the summon lines.
inline constexpr std::string_view kTraceTag = "summon";

// The real clock's elapsed seconds; 0 without a clock.
[[nodiscard]] double real_now(const Clock& clock);
// Milliseconds left until `expires_at` (0 when unset or past), saturating at the 32-bit maximum.
[[nodiscard]] uint32_t time_left_ms(std::optional<double> expires_at, double now);

// UiFeed.
void feed_summon(ScriptHost host, engine::ResMut<SummonState> state, engine::Res<names::NameCache> names,
                 Commands commands, engine::Option<engine::Res<area::AreaTableRes>> areas, Clock clock);
// After UiInput. The offer stays latched once answered.
void drain_summon(ScriptHost host, engine::Res<SummonState> state, Commands commands);
// Before feed_summon: any disconnect of the frame clears the offer.
void end_session_summon(engine::MessageReader<::quarnel_app::net::DisconnectedMessage> disconnects,
                        engine::ResMut<SummonState> state);

}  // namespace quarnel_app::ui_summon
