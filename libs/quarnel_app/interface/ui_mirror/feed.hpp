// The mirror-timer feed: each edge the server sent since the last frame becomes one interface
// event ("MIRROR_TIMER_START", "MIRROR_TIMER_PAUSE", "MIRROR_TIMER_STOP") with the timer's interface
// name; a start also announces its tutorial (breath, fatigue) and carries its label, the spell's name
// when the spell table names it, else the timer's own word. Edges that arrive while no interface
// exists are lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_mirror/state.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_mirror {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;

inline constexpr uint32_t kBreathTutorial = 28, kFatigueTutorial = 26;

// One edge as the interface hears it.
struct MirrorReport {
    std::string event;
    std::vector<quarnel_ui::script::types::ScriptValue> args;
    std::optional<uint32_t> tutorial;  // the trigger a start announces
    bool operator==(const MirrorReport&) const = default;
};

// A start's label: the spell's name when the spell id is not 0, the table exists and names it;
// otherwise "Fatigue", "Breath" or, for feign death, the empty text.
[[nodiscard]] std::string timer_label(uint32_t kind, uint32_t spell_id, const ui_action::Spells* spells);
// The report of an edge; nothing for a kind the interface does not know.
[[nodiscard]] std::optional<MirrorReport> mirror_report(const MirrorTimerEdge& edge, const ui_action::Spells* spells);

// UnitFeed.
void feed_mirror_timers(ScriptHost vm, engine::ResMut<MirrorTimerFeed> feed,
                        engine::Option<engine::Res<ui_action::Spells>> spells,
                        engine::Option<engine::MessageWriter<tutorial::TutorialEvent>> tutorials);

}  // namespace quarnel_app::ui_mirror
