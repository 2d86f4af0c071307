/*
 * Keeps one off-screen image matched to the window and points the world cameras at it. RenderScale
 * and the primary window go in; WorldBackdrop carries the current image, its size and the last
 * retargeting from one system to the next. A change of setting only updates RenderScale, and the
 * image follows when track_render_size next runs.
 */
#include "quarnel_app/game/world_backdrop/systems.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"

namespace quarnel_app::world_backdrop {

namespace {

// Takes the first match, or null when there is no primary window, which each caller handles in its
// own way.
const engine::platform::Window* primary(const PrimaryWindows& windows) {
    auto it = windows.begin();
    if (it == windows.end()) return nullptr;
    return &std::get<0>(*it);
}

engine::Handle<engine::Image> add_backdrop(engine::Assets<engine::Image>& images, glm::uvec2 size) {
    return images.add(backdrop_image(size));
}

}  // namespace

void setup_backdrop(engine::Commands commands, engine::ResMut<engine::Assets<engine::Image>> images, PrimaryWindows windows,
                    engine::Res<RenderScale> scale) {
    const auto* window = primary(windows);
    const glm::uvec2 size = window ? backdrop_size(scale->v, window->physical) : kWindowlessBackdrop;
    WorldBackdrop backdrop;
    backdrop.image = add_backdrop(images.edit(), size);
    backdrop.size = size;
    commands.insert_resource(std::move(backdrop));
}

void track_render_size(engine::ResMut<WorldBackdrop> backdrop, engine::ResMut<engine::Assets<engine::Image>> images,
                       PrimaryWindows windows, engine::Res<RenderScale> scale) {
    const auto* window = primary(windows);
    // Without a window the last image and size are kept.
    if (!window) return;
    const glm::uvec2 size = backdrop_size(scale->v, window->physical);
    if (size == backdrop.get().size) return;
    WorldBackdrop& b = backdrop.edit();
    // The old id is taken before the handle is overwritten, as it is needed to remove the old
    // image once the new one is in place.
    const engine::AssetId<engine::Image> old = b.image.id();
    b.image = add_backdrop(images.edit(), size);
    images.edit().remove(old);
    b.size = size;
    engine::log::info("render scale {:.3f}: world renders at {}x{} into a {}x{} window", scale->v, size.x, size.y,
                      window->physical.x, window->physical.y);
}

void retarget_world_camera(engine::ResMut<WorldBackdrop> backdrop, PrimaryWindows windows,
                           engine::Query<engine::Entity, engine::Added<quarnel_world::view::WorldCamera>> added,
                           engine::Query<engine::Mut<engine::Camera>, engine::With<quarnel_world::view::WorldCamera>> cameras) {
    const auto* window = primary(windows);
    const uint32_t width = window ? std::max(window->physical.x, 1u) : 1u;
    const float window_scale = window ? window->scale() : 1.0f;
    // For a 1920-wide window of scale 1 and a 960-wide backdrop the factor is 0.5, so the logical
    // width stays 960 / 0.5 = 1920 and the mip bias is log2(0.5) = -1.
    const float factor = target_scale_factor(backdrop.get().size.x, width, window_scale);
    const Retarget now{backdrop.get().image.id(), factor};
    // An empty retargeted never equals now, so the first run always goes through. A newly added
    // camera forces a pass too, since the image and factor may be unchanged.
    if (backdrop.get().retargeted == now && added.is_empty()) return;
    backdrop.edit().retargeted = now;
    const float bias = mip_bias_for(factor, window_scale);
    for (auto [camera] : cameras) {
        engine::Camera& c = camera.edit();
        c.target = engine::RenderTarget::to_image(backdrop.get().image);
        c.target.scale = factor;
        c.mip_bias = bias;
    }
}

void claim_backdrop(engine::Query<engine::Entity, const engine::Camera&, engine::With<quarnel_world::view::WorldCamera>> worlds,
                    engine::Query<engine::Mut<quarnel_world::ffx_glow::FfxBackdrop>, engine::With<ui_pass::PlayerUiCamera>> backdrops) {
    std::optional<engine::Entity> first;
    for (auto [e, camera] : worlds)
        if (camera.active) {
            first = e;
            break;
        }
    // With no active world camera, first is empty and clears any earlier source.
    for (auto [backdrop] : backdrops)
        if (backdrop->source != first) backdrop.edit().source = first;
}

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<RenderScale> scale) {
    const cvars::CvarChanged& c = change.event();
    if (!c.is("renderScale")) return;
    // Text that is no number reads as 0 and is clamped to 0.25.
    scale.edit().v = render_scale_from_setting(c.value);
}

}  // namespace quarnel_app::world_backdrop
