/*
 * Moves the screen fade on and mirrors it onto one full-window node. drive_cover runs step_fade
 * while the phase is Out or In, then logs a new phase and copies alpha to the cover. Writers only
 * change the ScreenFade resource; the cover node is never read back.
 */
#include "quarnel_app/game/screen_fade/cover.hpp"

#include <cmath>

#include <glm/vec4.hpp>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace quarnel_app::screen_fade {

void step_fade(ScreenFade& fade, float delta_seconds) {
    // The share of a whole fade covered by this frame: 0.5 s of a 2 s fade moves alpha by 0.25, so
    // a fade from clear takes four such frames.
    const float step = fade.seconds > 0.0f ? delta_seconds / fade.seconds : 1.0f;
    switch (fade.phase) {
        case Phase::Out:
            // fmin and fmax: an alpha that is no number ends the fade instead of holding it forever.
            fade.alpha = std::fmin(fade.alpha + step, 1.0f);
            // The phase changes in the same step that reaches the end, so Black never waits a
            // further frame.
            if (fade.alpha >= 1.0f) fade.phase = Phase::Black;
            break;
        case Phase::In:
            fade.alpha = std::fmax(fade.alpha - step, 0.0f);
            if (fade.alpha <= 0.0f) fade.phase = Phase::Clear;
            break;
        case Phase::Clear:
        case Phase::Black: break;
    }
}

std::string_view phase_sentence(Phase phase) {
    switch (phase) {
        case Phase::Clear: return "screen fade: clear";
        case Phase::Out: return "screen fade: out";
        case Phase::Black: return "screen fade: black";
        case Phase::In: return "screen fade: in";
    }
    // Reached only by a value outside the enumerators.
    return "screen fade: clear";
}

void spawn_cover(engine::Commands commands) {
    // Hidden and transparent matches the default ScreenFade, so nothing shows before the first
    // drive_cover.
    engine::Node full;
    full.width = full.height = engine::Val::percent(100);
    commands.spawn(FadeCover{}, std::move(full), engine::BackgroundColor{glm::vec4(0.0f)}, engine::GlobalZIndex{kCoverDepth},
                   engine::Visibility::Hidden);
}

void drive_cover(engine::Res<engine::FrameTime> time, engine::ResMut<ScreenFade> fade, engine::Local<std::optional<Phase>> logged,
                 engine::Query<engine::Mut<engine::Visibility>, engine::Mut<engine::BackgroundColor>, engine::With<FadeCover>> covers) {
    // Clear and Black change nothing: the resource is written only by a moving fade.
    if (fade.get().phase == Phase::Out || fade.get().phase == Phase::In) step_fade(fade.edit(), time->delta_secs());
    const ScreenFade& now = fade.get();
    // `logged` starts empty, so the first frame logs too. The step comes first: an Out that
    // completes at once is logged only as black.
    if (*logged != now.phase) {
        engine::log::info("{}", phase_sentence(now.phase));
        *logged = now.phase;
    }
    // Alpha decides, not the phase: Black set with alpha 0 stays hidden.
    const engine::Visibility shown = now.alpha > 0.0f ? engine::Visibility::Inherited : engine::Visibility::Hidden;
    const engine::BackgroundColor colour{glm::vec4(0.0f, 0.0f, 0.0f, now.alpha)};
    for (auto [visibility, background] : covers) {
        visibility.set_if_neq(shown);
        background.set_if_neq(colour);
    }
}

}  // namespace quarnel_app::screen_fade
