// The fade's one full-window cover: its spawn, the step of the fade by a frame's time, and the
// per-frame driver that keeps the cover's opacity and visibility in step with ScreenFade.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/fwd.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/game/screen_fade/fade.hpp"

namespace quarnel_app::screen_fade {

// Above the cinematic letterbox (900).
inline constexpr int32_t kCoverDepth = 1050;

// Moves the fade on by `delta_seconds`: a darkening fade reaches Black at alpha 1, a clearing one
// Clear at alpha 0; Clear and Black hold. A fade time of 0 or less completes it at once.
void step_fade(ScreenFade& fade, float delta_seconds);

// The log sentence of a phase ("screen fade: black").
std::string_view phase_sentence(Phase phase);

// Start-up: the cover, the whole window in transparent black, hidden.
void spawn_cover(engine::Commands commands);

// Every frame after the update: steps the fade, logs a phase it has not logged last, and writes the
// cover's visibility (shown only while alpha > 0) and black of opacity alpha where they differ.
void drive_cover(engine::Res<engine::FrameTime> time, engine::ResMut<ScreenFade> fade, engine::Local<std::optional<Phase>> logged,
                 engine::Query<engine::Mut<engine::Visibility>, engine::Mut<engine::BackgroundColor>, engine::With<FadeCover>> covers);

}  // namespace quarnel_app::screen_fade
