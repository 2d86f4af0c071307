/*
 * Keeps a cloud of drifting motes around the submerged eye and draws them as camera-facing quads.
 * Mote positions are offsets from the eye inside a box of 30 units a side, wrapped at its faces so
 * a fixed number of motes seems to fill the whole liquid. In Update, simulate_drift moves the
 * cloud; in PostUpdate, push_drift culls it and appends quads to the shared effect buffer. Both
 * work through the DriftCloud resource, whose mode picks size, motion and sprite cells, and both
 * need exactly one world camera.
 */
#include "quarnel_world/liquid/drift.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/xorshift.hpp"

namespace quarnel_world::liquid::drift {

namespace {

float draw(uint32_t& x) { return rng::unit(x); }

// Column and row of the sprite cell for mote index modulo 8.
constexpr std::array<std::array<uint8_t, 2>, 8> kWaterCells{{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}};
// Four cells listed twice, so the same modulo 8 works for both tables.
constexpr std::array<std::array<uint8_t, 2>, 8> kMagmaCells{{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}};

constexpr float kPi = 3.14159265f;

}  // namespace

// The switches are read once here, so changing them later has no effect on an existing cloud.
DriftCloud::DriftCloud()
    : no_particles(quarnel_world::switches::no_particles.present()),
      dump(quarnel_world::switches::drift_dump.present()) {}

void DriftCloud::scatter(DriftMode m) {
    const float k = m == DriftMode::Water ? 0.027777778f : 0.11111111f;
    for (glm::vec4& mote : motes) {
        // Separate declarators are evaluated left to right, which keeps the draw order, and so the
        // sequence from a given seed, fixed.
        const float r0 = draw(rng), r1 = draw(rng), r2 = draw(rng), r3 = draw(rng);
        // The w component is the quad's full edge length. With draws from 0 to 1 it runs from 0.5k
        // to 1.5k: about 0.014 to 0.042 in water and 0.056 to 0.167 in magma.
        mote = {r0 * 30.0f - 15.0f, r1 * 30.0f - 15.0f, r2 * 30.0f - 15.0f, r3 * k + 0.5f * k};
    }
    mode = m;
}

void DriftCloud::simulate(Submersion v, glm::vec3 c, float dt) {
    // Any change of verdict starts over, even from water to ocean. Going dry keeps the old mode,
    // which is why push_drift tests the verdict as well as the mode.
    if (v != last_verdict) {
        last_verdict = v;
        switch (v) {
            case Submersion::Dry: return;
            case Submersion::Water:
            case Submersion::Ocean:
                scatter(DriftMode::Water);
                // Without a fresh anchor the first step would count the whole way from the last
                // dive as camera movement.
                anchor = c;
                break;
            case Submersion::Magma:
                scatter(DriftMode::Magma);
                anchor = c;
                break;
            // Slime has no motes: an empty mode stops both the simulation and the drawing.
            case Submersion::Slime: mode.reset(); break;
        }
    } else if (v == Submersion::Dry) {
        return;
    }
    if (no_particles || !mode) return;
    // Old eye minus new eye: when the camera moves 2 units along +x, the motes shift by -2 and so
    // seem to stand still in the world.
    glm::vec3 delta = anchor - c;
    anchor = c;
    // 900 is the box edge squared. A longer jump could leave motes outside after the single wrap
    // below, so they are scattered anew.
    if (glm::dot(delta, delta) > 900.0f) {
        scatter(*mode);
        delta = glm::vec3(0.0f);
    }
    glm::vec3 d(0.0f);
    if (*mode == DriftMode::Magma) {
        // Magma motes have no gusts; they sink steadily at 0.02 units per second.
        d = {0.0f, -0.02f * dt, 0.0f};
    } else {
        gust_time += dt;
        // The phase runs from 0 to 0.5, half a sine wave, so a gust swells from rest and dies down
        // again. A rate of 0.0125 makes it last 0.5 / 0.0125 = 40 seconds, a rate of 0.025 only
        // 20.
        const float t = gust_time * gust_rate;
        float s = 0;
        if (t > 0.5f) {
            const float a = (2.0f * draw(rng) - 1.0f) * kPi, b = (2.0f * draw(rng) - 1.0f) * kPi;
            // The absolute value keeps gusts from pointing downwards, and the factor 0.25 flattens
            // them towards the horizontal.
            const glm::vec3 dir(std::sin(a) * std::cos(b), std::fabs(0.25f * std::cos(a)), std::sin(a) * std::sin(b));
            const float len = glm::length(dir);
            gust_dir = (len > 0.0f && std::isfinite(len)) ? dir / len : glm::vec3(0, 1, 0);
            gust_rate = (1.0f + draw(rng)) * 0.0125f;
            gust_strength = (1.0f + draw(rng)) * 0.005f;
            // On this frame s stays 0, so the direction changes while the motes have no gust speed
            // and no jerk shows.
            gust_time = 0;
        } else {
            s = std::sin(2.0f * kPi * t);
        }
        // At the peak of the sine, a strength of 0.005 moves the motes 0.3 units per second.
        d = gust_dir * (dt * gust_strength * s * 60.0f);
    }
    wrapped = 0;
    for (glm::vec4& m : motes) {
        bool wrap = false;
        for (int i = 0; i < 3; ++i) {
            m[i] += delta[i] + d[i];
            // A mote leaving one face comes back through the opposite one: 15.5 becomes -14.5.
            if (m[i] > 15.0f) {
                m[i] -= 30.0f;
                wrap = true;
            } else if (m[i] < -15.0f) {
                m[i] += 30.0f;
                wrap = true;
            }
        }
        // Counts motes, not axes: one that wraps on two axes in a step adds 1.
        wrapped += wrap;
    }
}

DriftView drift_view(glm::vec3 right, glm::vec3 up, glm::vec3 forward, std::optional<std::pair<float, float>> fov_aspect) {
    // The axes are normalised because they come from matrix columns, which may carry scale;
    // push_motes relies on unit length for depth and quad size.
    DriftView v{glm::normalize(right), glm::normalize(up), glm::normalize(forward), 1.0f, 1.0f};
    if (fov_aspect) {
        const float t = std::tan(fov_aspect->first / 2.0f);
        // The floor of 1 keeps the culling cone at 90 degrees or wider. A 60 degree field of view
        // has a half tangent of 0.577, so ty becomes 1, and an aspect of 1.78 gives tx about 1.03.
        v.ty = std::max(t, 1.0f);
        v.tx = std::max(fov_aspect->second * t, 1.0f);
    }
    return v;
}

size_t push_motes(const DriftCloud& cloud, const DriftView& view, std::vector<particles::quads::Vertex>& out) {
    if (!cloud.mode) return 0;
    const auto& cells = *cloud.mode == DriftMode::Water ? kWaterCells : kMagmaCells;
    const glm::vec4 white(1.0f);
    size_t quads = 0;
    // The cap counts quads emitted, not motes visited, so culled motes use up none of it.
    for (size_t i = 0; i < cloud.motes.size() && quads < kQuadCap; ++i) {
        const glm::vec3 m(cloud.motes[i]);
        // Positions are relative to the eye, so this product is the distance in front of it. Motes
        // at or behind the eye go first; for the rest the side limits grow with depth.
        const float depth = glm::dot(view.forward, m);
        if (depth <= 0.0f || std::fabs(glm::dot(view.right, m)) >= view.tx * depth ||
            std::fabs(glm::dot(view.up, m)) >= view.ty * depth)
            continue;
        const float h = cloud.motes[i].w / 2.0f;
        const float cu = float(cells[i % 8][0]) * kCell, cv = float(cells[i % 8][1]) * kCell;
        const glm::vec3 r = view.right * h, u = view.up * h;
        // Corners run bottom left, bottom right, top right, top left. The texture's v grows
        // downwards, so the bottom corners take cv + kCell.
        out.push_back({m - r - u, {cu, cv + kCell}, white});
        out.push_back({m + r - u, {cu + kCell, cv + kCell}, white});
        out.push_back({m + r + u, {cu + kCell, cv}, white});
        out.push_back({m - r + u, {cu, cv}, white});
        ++quads;
    }
    return quads;
}

// The first matching reason wins, so the order matters: drawn is consulted only after every
// condition that keeps push_drift from drawing has been ruled out.
std::string status(Submersion verdict, const DriftCloud& cloud, bool have_texture, bool one_camera, size_t drawn) {
    if (verdict == Submersion::Dry) return "dry (the eye is not in a liquid)";
    if (cloud.no_particles) return "off ($QUARNEL_NO_PARTICLES)";
    if (!cloud.mode) return "disabled (slime, or never configured)";
    if (!have_texture) return "no texture resource yet";
    if (!one_camera) return "no world camera";
    return drawn ? "drawing" : "submerged, but every mote culled";
}

std::string dump_line(const std::string& st, const DriftCloud& c) {
    // The optional mode as it reads in its debug form: None, Some(Water) or Some(Magma).
    const char* mode = !c.mode ? "None" : *c.mode == DriftMode::Water ? "Some(Water)" : "Some(Magma)";
    // Rounding can leave a unit vector's y slightly above 1, where asin returns NaN; the clamp
    // prevents that. Straight up reads as 90 degrees.
    const float elev = std::asin(std::clamp(c.gust_dir.y, -1.0f, 1.0f)) * 57.29578f;
    return fmt::format("drift: {} \u2014 mode {} submitted {}/{} (cap {}) wrapped {} | gust dir [{:.3f} {:.3f} {:.3f}] "
                       "elev {:.1f}\u00b0 freq {:.4f} amp {:.4f} phase {:.1f}/{:.1f}s",
                       st, mode, c.drawn, kMotes, kQuadCap, c.wrapped, c.gust_dir.x, c.gust_dir.y, c.gust_dir.z, elev,
                       c.gust_rate, c.gust_strength, c.gust_time, 0.5f / c.gust_rate);
}

namespace {

void setup_drift(engine::Commands commands, engine::Option<engine::ResMut<engine::AssetServer>> server,
                 engine::Query<engine::Entity, engine::With<view::WorldCamera>> cameras,
                 engine::Option<engine::Res<DriftAssets>> assets) {
    // Runs each Update but loads once: it waits for the asset server and a single world camera,
    // and after that the inserted DriftAssets ends it here.
    if (assets || !server || cameras.count() != 1) return;
    using quarnel_assets::blp::BlpLoaderSettings;
    auto texture = (*server).bypass_change_detection().load_with_settings<engine::Image, BlpLoaderSettings>(
        kSheetPath, [](BlpLoaderSettings& s) { s.variant = quarnel_assets::blp::BlpVariant::PointSprite; });
    commands.insert_resource(DriftAssets{std::move(texture)});
}

void simulate_drift(engine::Option<engine::Res<Underwater>> underwater,
                    engine::Query<const engine::GlobalTransform&, engine::With<view::WorldCamera>> cameras,
                    engine::Option<engine::Res<engine::FrameTime>> time, engine::ResMut<DriftCloud> cloud) {
    // Returning before the verdict is looked at leaves last_verdict alone, so a change made
    // meanwhile is still noticed when a single camera is back.
    if (cameras.count() != 1) return;
    const Submersion v = underwater ? (*underwater)->value : Submersion::Dry;
    // A dry eye that was dry before leaves the cloud untouched (and unmarked).
    if (v == Submersion::Dry && cloud.get().last_verdict == Submersion::Dry) return;
    cloud.edit().simulate(v, std::get<0>(*cameras.single()).translation(), time ? (*time)->delta_secs() : 0.0f);
}

void push_drift(engine::ResMut<DriftCloud> cloud_res, engine::Option<engine::Res<Underwater>> underwater,
                engine::Option<engine::Res<DriftAssets>> assets,
                engine::Query<engine::Entity, const engine::GlobalTransform&, engine::Opt<const engine::Projection>,
                              engine::With<view::WorldCamera>>
                    cameras,
                engine::Option<engine::Res<engine::FrameTime>> time, engine::ResMut<lane::EffectQuads> quads_res) {
    DriftCloud& cloud = cloud_res.edit();
    cloud.drawn = 0;
    const Submersion verdict = underwater ? (*underwater)->value : Submersion::Dry;
    const bool one_camera = cameras.count() == 1;
    size_t drawn = 0;
    if (verdict != Submersion::Dry && !cloud.no_particles && cloud.mode && assets && one_camera) {
        const auto [camera, g, projection] = *cameras.single();
        std::optional<std::pair<float, float>> fov_aspect;
        // Without a perspective projection fov_aspect stays empty and drift_view uses a cone of 1
        // in both directions.
        if (projection)
            if (const auto* p = std::get_if<engine::Perspective>(&projection->p)) fov_aspect = std::pair{p->fov, p->aspect};
        const DriftView view = drift_view(glm::vec3(g.m[0]), glm::vec3(g.m[1]), -glm::vec3(g.m[2]), fov_aspect);
        lane::EffectQuads& quads = quads_res.edit();
        // Taken before push_motes appends, so the commit starts at this cloud's first vertex and
        // not at quads already in the shared buffer.
        const uint32_t start = quads.vertex_count();
        drawn = push_motes(cloud, view, quads.vertices);
        lane::EffectDrawSpec spec;
        spec.view = camera;
        spec.texture = (*assets)->texture.id();
        // The vertices are offsets from the eye, so the spec has to carry the eye's world
        // position.
        spec.anchor = g.translation();
        spec.sort_bias = lane::sort_bias::drift_cloud;
        spec.no_rebase = true;
        spec.blend = lane::EffectBlend::Alpha;
        spec.fog = *cloud.mode == DriftMode::Magma ? lane::EffectFog::Scene : lane::EffectFog::Off;
        quads.commit_quads(start, std::move(spec));
    }
    cloud.drawn = drawn;
    const double now = time ? (*time)->elapsed_secs_f64() : 0.0;
    // Limits the dump to one line a second; it also runs when nothing was drawn, so the status can
    // say why.
    if (cloud.dump && now - cloud.last_dump >= 1.0) {
        cloud.last_dump = now;
        engine::log::info(engine::log::Target{"quarnel_world::liquid::drift"}, "{}",
                          dump_line(status(verdict, cloud, bool(assets), one_camera, drawn), cloud));
    }
}

}  // namespace

void register_drift(engine::App& app) {
    app.insert_resource(DriftCloud{});
    app.init_resource<lane::EffectQuads>();
    app.add_systems(engine::Update, engine::system<&setup_drift>());
    // The verdict and the camera pose must be settled first, or the motes would react to the
    // previous frame's eye.
    app.add_systems(engine::Update, engine::system<&simulate_drift>()
                                        .after(SubmersionVerdict)
                                        .after(view::CameraPoseSet)
                                        .after<&setup_drift>());
    app.add_systems(engine::PostUpdate, engine::system<&push_drift>()
                                            .in_set(billboard::BillboardPlace)
                                            .after<&lane::begin_effect_frame>());
}

}  // namespace quarnel_world::liquid::drift
