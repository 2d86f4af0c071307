/*
 * Computes how visible units, parts and doodads are from time, distance and parent links. The
 * curve functions are pure and clamp their input, so a time before the start or after the end
 * gives the end value. `PartFade` gives a new part its first material and alpha and then queues
 * the components that carry the fade on. The two lookups at the end read the components from the
 * world on demand and change nothing.
 */
#include "quarnel_world/model_mat/fade.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::model_mat {

namespace {
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float cube(float c) { return c * c * c; }
// Expects x within 0 to 1; the callers clamp first.
float smoothstep01(float x) { return (3.0f - 2.0f * x) * x * x; }
}  // namespace

float RenderFade::progress(float now) const { return duration > 0.0f ? (now - start) / duration : 1.0f; }

float RenderFade::alpha_at(float p) const {
    // The teardown curve ends at zero by itself and ignores `to`.
    return curve == FadeCurve::Teardown ? teardown_fade_alpha(from, p) : fade_alpha(from, to, p);
}

float fade_alpha(float from, float to, float t) { return from + (to - from) * cube(clamp01(t)); }

// From 0.8 at half progress, x is 0.4 and the alpha (3 - 0.8) * 0.16 = 0.352.
float teardown_fade_alpha(float from, float progress) { return smoothstep01(clamp01((1.0f - progress) * from)); }

float model_render_alpha(float now, const std::optional<UnitAppearFade>& appear, bool despawning, float despawn_start,
                         float model_fade, float viewer_fade) {
    float a = 1.0f;
    if (appear) a = appear->kind == UnitAppearFade::Waiting ? 0.0f : cube(clamp01((now - appear->a) * 0.5f));
    float d = 1.0f;
    if (despawning) d = smoothstep01(clamp01(1.0f - 0.5f * (now - despawn_start)));
    return clamp01(viewer_fade * (model_fade * (a * d)));
}

namespace {
struct Band {
    float bound, offset, width;
};
constexpr Band kBands[3] = {{0.5f, 40.0f, 10.0f}, {2.5f, 100.0f, 25.0f}, {7.0f, 150.0f, 50.0f}};
// Bounds are inclusive: radius 0.5 still takes the first band.
const Band& band_of(float radius) {
    for (const Band& b : kBands)
        if (radius <= b.bound) return b;
    return kBands[2];  // NaN compares false with every bound
}
}  // namespace

// Radius 2 falls in the second band: the fade starts at 102 and ends at 127.
std::optional<std::pair<float, float>> fade_band(float radius) {
    if (radius > 7.0f) return std::nullopt;
    const Band& b = band_of(radius);
    const float start = radius + b.offset;
    return std::pair{start, start + b.width};
}

// Follows the same band as `fade_band`: radius 2 at distance 114.5 gives 1 - 12.5 / 25 = 0.5.
float doodad_fade_alpha(float radius, float distance) {
    if (radius > 7.0f) return 1.0f;
    const Band& b = band_of(radius);
    return clamp01(1.0f - (distance - radius - b.offset) / b.width);
}

std::pair<MaterialHandle, float> PartFade::seed(const SeedMaterials& m, float now) const {
    if (kind == Shown) return {m.base, 1.0f};
    // Without a blended variant the part wears its base material: the type's default handle would
    // name no material at all, and the part would never draw.
    const MaterialHandle& blended = m.blend ? *m.blend : m.base;
    if (kind == Pending) return {blended, 0.0f};
    // Same curve and length as `RenderFade::appear`, which `dress` queues, so a part spawned
    // mid-fade joins without a jump.
    return {blended, cube(clamp01((now - a) * 0.5f))};
}

bool PartFade::dress(engine::EntityCommands& part, const DressMaterials& m) const {
    bool any = false;
    // Independent of the fade kind: a fully shown part gets its materials too, so that it can fade
    // later.
    if (m.blend) {
        part.insert(FadeMaterials{m.base, *m.blend, m.interior_blend, m.prefill});
        any = true;
    }
    if (kind == Pending) {
        part.insert(PendingAppearFade{a, b});
        any = true;
    } else if (kind == Running) {
        part.insert(RenderFade::appear(a));
        any = true;
    }
    return any;
}

float model_alphas_get(const engine::World& w, engine::Entity e) {
    float r = 1.0f;
    // The limit also ends the walk if parent links form a loop.
    for (int i = 0; i < 8; ++i) {
        if (!w.alive(e)) break;
        // `ModelAlpha` takes precedence; `ModelFade` counts only on an entity without it.
        if (const auto* a = w.get<ModelAlpha>(e)) r *= a->v;
        else if (const auto* f = w.get<ModelFade>(e)) r *= f->v;
        const auto* p = w.get<ParentModel>(e);
        if (!p) break;
        e = p->e;
    }
    return r;
}

float unit_render_alpha(const engine::World& w, engine::Entity e) {
    if (!w.alive(e)) return 1.0f;
    const auto* appear = w.get<UnitAppearFade>(e);
    const auto* despawn = w.get<DespawnFade>(e);
    const auto* fade = w.get<ModelFade>(e);
    float viewer = 1.0f;
    if (w.has<ViewerUnit>(e))
        if (const auto* s = w.res<view::Viewer>()) viewer = s->self_fade;
    const auto* clock = w.res<engine::FrameTime>();
    const float now = clock ? clock->elapsed_secs() : 0.0f;
    // A negative `started` means the fade-out isn't armed, so the unit keeps its full despawn
    // factor.
    return model_render_alpha(now, appear ? std::optional(*appear) : std::nullopt, despawn && despawn->started >= 0.0f,
                              despawn ? despawn->started : 0.0f, fade ? fade->v : 1.0f, viewer);
}

}  // namespace quarnel_world::model_mat
