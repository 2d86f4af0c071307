// Quest sharing as the interface sees it: the feed shows the verdicts on the player's share as
// message lines, each once its member's name is known, and opens the accept dialog of a quest another
// member shared once the sharer's name is known; the drain sends the dialog's accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_quest_share/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_quest_share {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;

// The interface message key of a verdict code; none for a code the served game does not define.
[[nodiscard]] std::optional<std::string_view> verdict_key(uint8_t code);

// UiFeed, each frame while the interface exists.
void feed_quest_share(ScriptHost vm, engine::ResMut<QuestShare> share,
                      engine::Option<engine::Res<names::NameCache>> names, Commands commands,
                      ui_action::MessageSink sink);
// After UiInput, each frame while the interface exists.
void drain_quest_share(ScriptHost vm, engine::Res<QuestShare> share, Commands commands);

}  // namespace quarnel_app::ui_quest_share
