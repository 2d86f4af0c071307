// The far clip setting ("farclip") as the world view's far clip distance: every change of the
// setting, the saved configuration's value at start-up included, moves the renderer's
// `ViewDistance`, clamped into 177-777; a value that is not a number is refused with a warning.
#pragma once

#include <optional>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
}  // namespace quarnel_app::cvars
namespace quarnel_world::view {
struct ViewDistance;
}  // namespace quarnel_world::view

namespace quarnel_app::player::far_clip {

inline constexpr float kNearest = 177.0f;
inline constexpr float kFarthest = 777.0f;

// The distance the setting asks for; none for a text that is no number (NaN included).
std::optional<float> far_clip_of(std::string_view text);

// The far clip the setting asked for last; none until it asked.
struct FarClipWish {
    std::optional<float> distance;
};

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<FarClipWish> wish);
// After a change of the wish, the view takes it (nothing without a view).
void apply_far_clip(engine::Res<FarClipWish> wish, engine::Option<engine::ResMut<quarnel_world::view::ViewDistance>> view);

void plugin(engine::App& app);

}  // namespace quarnel_app::player::far_clip
