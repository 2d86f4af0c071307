/*
 * Gathers the camera, wind, collision world and weather state into one simulation step per frame
 * for the rain pool, the snow pool and the mist, and later in the frame turns what they hold into
 * quads in the effect lane. The systems mostly check that their inputs exist and then hand plain
 * values to run_kind, run_mist and draw_precip. Rain, snow and mist share the one generator in
 * Precip, so the order of those calls is part of the random sequence. While the camera counts as
 * indoors, both simulation and drawing return early, which leaves the pools as they were instead
 * of emptying them.
 */
#include "quarnel_world/weather/precip_systems.hpp"

#include <cmath>
#include <tuple>
#include <variant>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::weather::precip {

namespace {

const engine::log::Target kLog{"quarnel_world::weather::precip"};

// The negated comparison also catches a NaN length, which a test for len <= 0 would let through.
// The fallback is returned as given, so callers pass one that already has unit length.
glm::vec3 unit_or(glm::vec3 v, glm::vec3 fallback) {
    const float len = glm::length(v);
    if (!(len > 0.0f) || !std::isfinite(len)) return fallback;
    return v / len;
}

// The view direction is the negative local z axis, the third matrix column negated; normalising
// takes out any scale in the transform.
glm::vec3 forward_of(const engine::GlobalTransform& g) { return unit_or(-glm::vec3(g.m[2]), {0, 0, -1}); }

using Cameras = engine::Query<engine::Entity, const engine::GlobalTransform&, engine::Opt<const engine::Camera>,
                              engine::Opt<const engine::Projection>, engine::With<view::WorldCamera>>;

// Runs in every Update but takes effect once, because the presence of Precip marks the work as
// done. Until exactly one world camera exists it returns and tries again next frame. Without an
// asset server the resources are still inserted, with default texture handles.
void setup_precip(engine::Commands commands, engine::Option<engine::ResMut<engine::AssetServer>> server,
                  engine::Query<engine::Entity, engine::With<view::WorldCamera>> cameras,
                  engine::Option<engine::Res<Precip>> precip) {
    if (precip || cameras.count() != 1) return;
    PrecipAssets assets;
    if (server) {
        using quarnel_assets::blp::BlpLoaderSettings;
        using quarnel_assets::blp::BlpVariant;
        const auto load = [&](const char* path, std::optional<BlpVariant> variant) {
            auto& s = (*server).bypass_change_detection();
            if (!variant) return s.load<engine::Image>(path);
            const BlpVariant v = *variant;
            // The variant is captured by value, so the callback does not depend on this stack
            // frame when the loader calls it.
            return s.load_with_settings<engine::Image, BlpLoaderSettings>(path, [v](BlpLoaderSettings& b) { b.variant = v; });
        };
        // The indices follow the order of kTexturePaths; reordering that array would swap the
        // textures here without a compile error.
        assets.streak = load(kTexturePaths[0], std::nullopt);
        assets.splash = load(kTexturePaths[1], BlpVariant::Effect);
        assets.flake = load(kTexturePaths[2], BlpVariant::PointSprite);
        assets.mist = load(kTexturePaths[3], BlpVariant::Effect);
    }
    commands.insert_resource(std::move(assets));
    commands.insert_resource(Precip{});
}

void gate_weather_indoors(engine::Option<engine::Res<wmo_portal::CameraInteriorClaim>> claim,
                          engine::ResMut<WeatherIndoors> indoors) {
    // Without a claim resource the camera counts as outdoors. Writing only a differing value keeps
    // the resource from being marked changed every frame.
    indoors.set_if_neq(WeatherIndoors{claim && indoors_for_weather(**claim)});
}

// Simulated frames since the last diagnostic summary; frames skipped indoors or with no elapsed
// time are not counted.
struct FrameCount {
    uint32_t frames = 0;
};
// The value of WeatherState::kind_changes at the last simulated step, kept to notice a change of
// kind.
struct LastKind {
    uint32_t kind_changes = 0;
};

void simulate_precip(engine::Option<engine::Res<engine::FrameTime>> time, engine::Res<WeatherState> weather,
                     engine::Query<const engine::GlobalTransform&, engine::With<view::WorldCamera>> cameras,
                     engine::Query<const engine::GlobalTransform&, engine::With<model_mat::ViewerUnit>> viewer_units,
                     engine::Option<engine::Res<view::Viewer>> viewer,
                     engine::Option<engine::Res<collision::CollisionWorld>> collision_world,
                     engine::Res<WeatherIndoors> indoors, engine::ResMut<WeatherWind> wind_res,
                     engine::ResMut<HeightCache> heights_res, engine::Option<engine::ResMut<Precip>> precip_res,
                     engine::Local<LastKind> last, engine::Local<FrameCount> frames) {
    if (!time) return;
    const float dt = (*time)->delta_secs();
    // The negated test refuses zero, negative and NaN steps alike. Returning here also leaves the
    // remembered kind counter alone, so a change that arrives while indoors is handled in the
    // first step outdoors.
    if (!precip_res || indoors->value || cameras.count() != 1 || !(dt > 0.0f)) return;
    const engine::GlobalTransform& cam = std::get<0>(*cameras.single());
    const glm::vec3 c = cam.translation();

    // The wind follows the viewer's unit when there is exactly one and the camera otherwise, while
    // the drops are always simulated around the camera position c.
    glm::vec3 reference = c, forward = forward_of(cam);
    if (viewer_units.count() == 1) {
        const engine::GlobalTransform& u = std::get<0>(*viewer_units.single());
        reference = u.translation();
        forward = forward_of(u);
    }
    WeatherWind& wind = wind_res.edit();
    wind.update(reference, forward, viewer ? (*viewer)->horizontal_speed : 0.0f, dt);

    // Built anew for each step because the closure holds a bare pointer to the collision world and
    // must not outlive this call.
    const GroundRay ray = ground_ray(collision_world ? &**collision_world : nullptr);
    Precip& p = (*precip_res).edit();
    HeightCache& heights = heights_res.edit();
    const float now = (*time)->elapsed_secs();
    // Comparing the counter and not the kind itself also catches rain to snow and back to rain
    // between two steps: the kind is equal again, but the counter has risen by 2.
    if (weather->kind_changes != last->kind_changes) {
        last->kind_changes = weather->kind_changes;
        p.rain.cut(now);
        p.snow.cut(now);
        p.mist.budget = 0;
    }
    // Both pools are stepped whatever the current kind is, so what the previous kind left behind
    // is still simulated after a change.
    run_kind(p.rain, Rain, *weather, wind, heights, ray, p.rng, now, dt, c);
    run_kind(p.snow, Snow, *weather, wind, heights, ray, p.rng, now, dt, c);
    ++frames->frames;

    const bool busy = weather->density > 0 || !p.rain.drops.empty() || !p.snow.drops.empty() || p.rain.pending_len() ||
                      p.snow.pending_len() || p.rain.pending || p.snow.pending;
    // True in the first frame after a whole second, when the fraction of the clock is still
    // smaller than the step. With dt 0.016, now 12.010 gives 0.010 and passes; the next frame at
    // 12.026 gives 0.026 and does not.
    if (busy && dt > now - std::trunc(now)) {
        for (const std::string& line : diagnostics(p, *weather, wind, c, forward_of(cam), frames->frames))
            engine::log::debug(kLog, "{}", line);
        frames->frames = 0;
    }
    mist::run_mist(p.mist, *weather, wind, heights, ray, p.rng, dt, c);
}

void push_precip(engine::Option<engine::Res<Precip>> precip, engine::Option<engine::Res<PrecipAssets>> assets,
                 engine::Res<WeatherIndoors> indoors, engine::Option<engine::Res<lighting::GameLighting>> lighting,
                 engine::Res<WeatherWind> wind, Cameras cameras,
                 engine::Option<engine::Res<engine::Assets<engine::Image>>> images,
                 engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
                 engine::ResMut<lane::EffectQuads> quads) {
    if (!precip || !assets || indoors->value || cameras.count() != 1) return;
    const auto [entity, g, camera, projection] = *cameras.single();
    DrawCamera view;
    view.eye = g.translation();
    view.right = unit_or(glm::vec3(g.m[0]), {1, 0, 0});
    view.up = unit_or(glm::vec3(g.m[1]), {0, 1, 0});
    // The fallback is +z because the result is negated, which ends in the same default of -z as
    // forward_of.
    view.forward = -unit_or(glm::vec3(g.m[2]), {0, 0, 1});
    // A field of view of 90 degrees gives tan(45 degrees) / 800 = 0.00125. A missing or
    // non-perspective projection keeps the default in DrawCamera, which corresponds to 45 degrees.
    if (projection)
        if (const auto* persp = std::get_if<engine::Perspective>(&projection->p))
            view.flake_k = std::tan(persp->fov / 2.0f) / 800.0f;
    std::optional<glm::uvec2> window_size;
    if (windows.count() >= 1) window_size = std::get<0>(*windows.begin()).physical;
    const auto size = camera ? view::camera_viewport_size(*camera, images ? &**images : nullptr, window_size) : std::nullopt;
    // Only the flakes depend on a known viewport width; streaks, splashes and mist are drawn
    // without one.
    view.flakes = size && size->x != 0;
    const glm::vec3 fog = lighting ? (*lighting)->fog_color : glm::vec3(0.0f);
    draw_precip(**precip, **assets, *wind, fog, entity, view, quads.edit());
}

}  // namespace

bool indoors_for_weather(const wmo_portal::CameraInteriorClaim& claim) {
    return claim.claim && !claim.claim->exterior_visible;
}

// Without a world the returned function is empty, and calling an empty std::function throws, so a
// user of the ray has to test it first.
GroundRay ground_ray(const collision::CollisionWorld* world) {
    if (!world) return {};
    return [world](glm::vec3 origin, float reach) -> std::optional<float> {
        // A solid ray: a ground face stops it from either side.
        const auto hit = collision::cast_ray_normal(*world, origin, {0, -1, 0}, reach, {collision::kMoverMask, nullptr}, {});
        if (!hit) return std::nullopt;
        return hit->distance;
    };
}

// Each group remembers the vertex count, appends its vertices and commits the range from that
// count on. The count must be read before the push, or the commit would not cover the new
// vertices. Streaks and splashes are committed as triangles, flakes and mist as quads, so a push
// function and its commit call have to change together.
void draw_precip(const Precip& p, const PrecipAssets& assets, const WeatherWind& wind, glm::vec3 fog, engine::Entity camera,
                 const DrawCamera& view, lane::EffectQuads& quads) {
    const auto spec = [&](const engine::Handle<engine::Image>& texture, lane::EffectBlend blend, lane::EffectFog f,
                          bool no_rebase) {
        lane::EffectDrawSpec s;
        s.view = camera;
        s.texture = texture.id();
        s.anchor = view.eye;
        s.blend = blend;
        s.fog = f;
        s.no_rebase = no_rebase;
        return s;
    };
    uint32_t start = quads.vertex_count();
    push_streaks(p.rain.drops, wind.tilt, view.eye, quads.vertices);
    quads.commit_tris(start, spec(assets.streak, lane::EffectBlend::Mod2x, lane::EffectFog::Rain, false));
    start = quads.vertex_count();
    push_patters(p.rain.patters, view.right, view.up, quads.vertices);
    quads.commit_tris(start, spec(assets.splash, lane::EffectBlend::Mod2x, lane::EffectFog::Rain, false));
    if (view.flakes) {
        start = quads.vertex_count();
        // FlakeCamera is filled by position, so the order eye, right, up, forward, k must match
        // its declaration.
        push_flakes(FlakeCamera{view.eye, view.right, view.up, view.forward, view.flake_k}, p.snow, quads.vertices);
        quads.commit_quads(start, spec(assets.flake, lane::EffectBlend::Alpha, lane::EffectFog::Off, true));
    }
    start = quads.vertex_count();
    // The fog colour goes into building the mist vertices, while the draw itself has lane fog
    // switched off.
    mist::push_mist(quads.vertices, p.mist.nodes, view.right, view.up, view.eye, fog);
    quads.commit_quads(start, spec(assets.mist, lane::EffectBlend::Alpha, lane::EffectFog::Off, false));
}

std::vector<std::string> diagnostics(const Precip& p, const WeatherState& weather, const WeatherWind& wind, glm::vec3 camera,
                                     glm::vec3 forward, uint32_t frames) {
    std::vector<std::string> lines;
    lines.push_back(fmt::format("weather pools: rain {} (+{} pipe, +{} ground) snow {} (+{} pipe, +{} ground), density {:.2f}",
                                p.rain.drops.size(), p.rain.pending_len(), p.rain.patters.size(), p.snow.drops.size(),
                                p.snow.pending_len(), p.snow.patters.size(), weather.density));
    const glm::vec3 flat(wind.velocity.x, 0.0f, wind.velocity.z);
    // The heading falls back twice: in still air to the camera's horizontal direction, and to +z
    // when the camera also looks straight up or down. It therefore has a direction even when speed
    // is 0.
    const glm::vec3 heading = unit_or(flat, unit_or(glm::vec3(forward.x, 0.0f, forward.z), {0, 0, 1}));
    const float speed = glm::length(flat);
    // The tuples hold pointers to the pools so that the drop vectors are not copied for a log
    // line.
    for (const auto& [label, pool, snow] : {std::tuple{"rain", &p.rain, false}, std::tuple{"snow", &p.snow, true}}) {
        if (auto t = census(pool->drops, camera, heading, speed, frames); !t.empty())
            lines.push_back(fmt::format("weather field ({}): {}", label, t));
        if (auto t = profile(pool->drops, camera, snow); !t.empty())
            lines.push_back(fmt::format("weather column ({}): {}", label, t));
    }
    return lines;
}

// The resources initialised here are required parameters of the systems, whereas Precip and
// PrecipAssets are optional there because setup_precip inserts them only once a camera exists. The
// ordering settles the indoor flag and the weather state before the simulation reads them, and
// drawing in PostUpdate sees the drops moved in the same frame.
void register_precip(engine::App& app) {
    app.init_resource<WeatherWind>();
    app.init_resource<HeightCache>();
    app.init_resource<WeatherIndoors>();
    app.init_resource<lane::EffectQuads>();
    app.add_systems(engine::Update, engine::system<&setup_precip>());
    app.add_systems(engine::Update, engine::system<&gate_weather_indoors>()
                                        .after<&setup_precip>()
                                        .after(wmo_portal::WmoPvsSet));
    app.add_systems(engine::Update, engine::system<&simulate_precip>()
                                        .after(WeatherTick)
                                        .after<&gate_weather_indoors>());
    app.add_systems(engine::PostUpdate, engine::system<&push_precip>()
                                            .in_set(billboard::BillboardPlace)
                                            .after<&lane::begin_effect_frame>());
}

}  // namespace quarnel_world::weather::precip
