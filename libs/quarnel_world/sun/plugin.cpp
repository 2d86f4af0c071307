/*
 * Spawns the sky bodies once at start-up, then moves and recolours them each frame from the
 * time-of-day lighting while a world camera exists. setup_sun tags each sprite or dome with a
 * marker component, and the follow systems find their entities through those markers, so the kind
 * numbers given at spawn must match the branches that read them. A follow system first takes a
 * Frame snapshot, derives directions, sizes and alphas from it, then writes transforms through
 * sky::place and materials through gated writes. The two flare gates are world resources because
 * they carry state between frames. Visibility is decided separately, in Update, ahead of the
 * PostUpdate placement.
 */
#include "quarnel_world/sun/plugin.hpp"

#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/materials/common.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/models/loading.hpp"
#include "quarnel_formats/wdl.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/clouds/kernel.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/shaders.hpp"
#include "quarnel_world/sky/layers.hpp"
#include "quarnel_world/sky/plugin.hpp"
#include "quarnel_world/skybox/plugin.hpp"
#include "quarnel_world/sun/follow.hpp"
#include "quarnel_world/sun/mesh.hpp"
#include "quarnel_world/terrain/queries.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/wdl.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::sun {

namespace loc = quarnel_assets::materials::location;
using engine::World;

std::string CelestialExt::fragment() { return std::string(shaders::celestial); }

// Packs the uniform block as raw floats: fade in bytes 0 to 15, span in bytes 16 to 31. The order
// and the 32-byte size have to match the block that the celestial shader declares.
std::vector<uint8_t> CelestialExt::uniform() const {
    std::vector<uint8_t> b(32);
    std::memcpy(b.data(), &fade, 16);
    std::memcpy(b.data() + 16, &span, 16);
    return b;
}

void CelestialExt::specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key& key) {
    d.label = key.glare ? "celestial glare" : "celestial disc";
    sky::use_sky_vertex(d, layout);
    quarnel_assets::materials::require_attributes(d, layout, "celestial", {loc::position, loc::uv});
    using F = engine::gpu::Factor;
    // Colour becomes source + target and alpha 0 * source + 1 * target: a glare of 0.2 over a sky
    // of 0.5 gives 0.7, and the target's alpha stays as it was. Discs keep the blend already in
    // the descriptor.
    if (key.glare)
        for (auto& t : d.targets) t.blend = engine::gpu::Blend{{F::One, F::One}, {F::Zero, F::One}};
}

std::string StarExt::fragment() { return std::string(shaders::star); }

// The key has no fields, so the domes share one pipeline variant, and the descriptor's blend is
// left alone.
void StarExt::specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&) {
    d.label = "star dome";
    sky::use_sky_vertex(d, layout);
    quarnel_assets::materials::require_attributes(d, layout, "star dome", {loc::position, loc::uv});
}

// Applies the inverse sRGB curve per channel, a straight line up to 0.04045 and a power curve
// above it, so 0.5 becomes about 0.214. Channels are clamped to 0..1 first, so an over-bright
// input loses its excess.
glm::vec4 linear_of_srgb(glm::vec4 c) {
    auto one = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return {one(c.r), one(c.g), one(c.b), c.a};
}

// Returns an empty function when there is neither loaded terrain nor a horizon, so it must be
// tested before it is called. The closure holds the streamer and the tile assets as plain pointers
// into world resources but shares ownership of the horizon, so it must not outlive those
// resources.
follow::HeightAt ground_height(World& w) {
    const auto* streamer = w.res<terrain::TerrainStreamer>();
    const auto* adts = w.res<terrain::AdtAssets>();
    const auto* wdl = w.res<terrain::WdlStreamer>();
    std::shared_ptr<const quarnel_formats::wdl::WdlFile> horizon = wdl ? wdl->horizon : nullptr;
    if (!(streamer && adts) && !horizon) return {};
    // The tile lookup is cached along one gate call (the closure lives for one frame).
    auto cache = std::make_shared<terrain::TileLookupCache>();
    return [streamer, adts, horizon, cache](glm::vec3 p) -> std::optional<float> {
        if (streamer && adts)
            if (auto h = terrain::terrain_height_under_cached(*streamer, *adts, p, *cache)) return h;
        // The horizon is looked up on map axes, where engine (x, y, z) becomes (-z, -x): the point
        // (10, 0, 20) is read at (-20, -10).
        if (horizon) return horizon->height_at(-p.z, -p.x);
        return std::nullopt;
    };
}

namespace {

// Start-up values of one sprite. size, inner and outer shape the generated sprite and go unused
// when the named texture loads.
struct Body {
    const char* texture;
    uint32_t size;
    float inner, outer;
    engine::AlphaMode alpha;
    // Orders the sky layers: the star domes use -1000000, the discs -820000 to -800000 and the
    // glares 20000.
    float bias;
    // Goes into the base colour without linear_of_srgb, so it is a linear value. The second moon
    // keeps its black, because follow_moons passes no colour for it.
    glm::vec4 colour;
    // First contents of the uniform. fade.z = 1 selects the glare pipeline through key(), and the
    // glare rows keep a zero span because the follow systems pass none for them.
    glm::vec4 fade, span;
};

// Disc, glare, white moon, second moon, moon glare, in start-up order.
constexpr Body kBodies[5] = {
    {"Textures\\sunCenter.blp", 128, 0.55f, 0.95f, engine::AlphaMode::Premultiplied, -820000, {1, 1, 1, 1}, {30, 1, 0, 1}, {1, 1, 0, 0}},
    {"Textures\\sunGlare.blp", 128, 0.0f, 1.0f, engine::AlphaMode::Add, 20000, {1, 1, 1, 1}, {0, 1, 1, 0}, {0, 0, 0, 0}},
    {"textures\\moon.blp", 128, 0.7f, 0.97f, engine::AlphaMode::Premultiplied, -810000, {1, 1, 1, 1}, {30, 1, 0, 1}, {1, 1, 0, 0}},
    {"textures\\moon02.blp", 128, 0.7f, 0.97f, engine::AlphaMode::Premultiplied, -800000, {0, 0, 0, 1}, {30, 1, 0, 0}, {1, 1, 0, 0}},
    {"textures\\moonglare.blp", 64, 0.0f, 1.0f, engine::AlphaMode::Add, 20000, {1, 1, 1, 1}, {0, 1, 1, 0}, {0, 0, 0, 0}},
};

// Material base shared by the sprites and the domes: unlit, so scene lights do not shade it, and
// without back-face culling, so a dome still draws when seen from inside.
engine::StandardMaterial sky_base(engine::AlphaMode alpha, float bias, glm::vec4 colour, std::optional<engine::Handle<engine::Image>> tex) {
    engine::StandardMaterial m;
    m.base_color = colour;
    m.base_color_texture = std::move(tex);
    m.alpha = alpha;
    // The engine hands the cutoff to every material and the celestial shader discards below it;
    // blended bodies must keep their faint texels (a glare's envelope is its alpha).
    m.cutoff = 0.0f;
    m.depth_bias = bias;
    m.unlit = true;
    m.cull_back = false;
    m.double_sided = true;
    return m;
}

// A missing body texture is expected (the generated sprite stands in) and not worth the sprite
// loader's warning, so its candidates are looked for first.
bool sprite_present(const quarnel_assets::WorldAssets& assets, std::string_view path) {
    for (const auto& c : quarnel_assets::world_assets::sprite_candidates(path)) {
        // Both sources are optional. With neither a chain nor an add-on root the result is false,
        // and setup_sun generates the sprite.
        if (assets.chain && assets.chain->contains(c)) return true;
        if (assets.loose_addon_root && quarnel_assets::world_assets::loose_addon_file(*assets.loose_addon_root, c)) return true;
    }
    return false;
}

// What a follow system needs for one run. light points into the world's resource, so a Frame must
// not be kept beyond that run.
struct Frame {
    sky::SkyCamera cam;
    const lighting::GameLighting* light;
    bool sky_off;
    float dt;
    float body_distance;
};
// Without a camera or lighting this gives nullopt, and the follow systems return with transforms
// and materials as they last stood. Missing debug state counts as sky on, missing frame time as a
// step of 0.
std::optional<Frame> frame_of(World& w) {
    auto cam = sky::first_world_camera(w);
    const auto* light = w.res<lighting::GameLighting>();
    if (!cam || !light) return std::nullopt;
    const auto* debug = w.res<dev_state::DebugState>();
    const auto* time = w.res<engine::FrameTime>();
    return Frame{*cam, light, debug && debug->lighting.sky_off, time ? time->delta_secs() : 0.0f,
                 follow::body_distance(cam->perspective_far)};
}

// Absent resources have neutral readings: no interior claim means outdoors, and no submerged eye
// means depth 0.
follow::FlareInputs flare_inputs(World& w, float dt) {
    follow::FlareInputs in;
    in.dt = dt;
    const auto* claim = w.res<wmo_portal::CameraInteriorClaim>();
    in.in_interior = claim && claim->claim.has_value();
    const auto* eye = w.res<liquid::SubmergedEye>();
    in.eye_depth = eye ? eye->depth : 0.0f;
    in.height = ground_height(w);
    return in;
}

float cloud_cover(World& w, glm::vec3 p) {
    const auto* clouds = w.res<clouds::CloudCoverage>();
    return clouds ? clouds->coverage(p) : 0.0f;
}

// The sun's sprites and the white moon's both take this one sun colour. It is still sRGB here;
// write_celestial does the conversion.
glm::vec3 body_colour(const lighting::GameLighting& l) {
    return {follow::byte_step(l.sun_color.r), follow::byte_step(l.sun_color.g), follow::byte_step(l.sun_color.b)};
}

// An empty optional leaves its part of the material untouched, which is how a glare keeps its span
// and the second moon its colour. An entity without a celestial material is skipped.
void write_celestial(World& w, engine::Entity e, std::optional<glm::vec4> srgb, std::optional<glm::vec2> span,
                     std::optional<float> fade_w) {
    auto* mats = w.res_mut_untracked<engine::Assets<CelestialMaterial>>();
    const auto* h = w.get<engine::MeshMaterial3d<CelestialMaterial>>(e);
    if (!mats || !h) return;
    const std::optional<glm::vec4> base = srgb ? std::optional(linear_of_srgb(*srgb)) : std::nullopt;
    quarnel_assets::world_assets::write_gated(
        *mats, h->h.id(),
        [&](const CelestialMaterial& m) {
            // This test and the writer below must cover the same fields, or a change in an
            // untested field could be taken for no change. The colour is compared after
            // conversion, since the material stores it linear.
            return (!base || m.base.base_color == *base) && (!span || (m.ext.span.x == span->x && m.ext.span.y == span->y)) &&
                   (!fade_w || m.ext.fade.w == *fade_w);
        },
        [&](CelestialMaterial& m) {
            if (base) m.base.base_color = *base;
            if (span) m.ext.span = glm::vec4(span->x, span->y, 0, 0);
            if (fade_w) m.ext.fade.w = *fade_w;
        });
}

engine::Transform sprite_at(glm::vec3 at, glm::vec3 dir, float scale) {
    engine::Transform t{at};
    t.rotation = follow::facing(dir);
    t.scale = glm::vec3(scale);
    return t;
}

// Copies entities and kinds out of the query first, so the callers write to the world after the
// iteration has ended.
template <class Marker>
std::vector<std::pair<engine::Entity, uint8_t>> sprites(World& w) {
    std::vector<std::pair<engine::Entity, uint8_t>> out;
    for (auto [e, m] : w.query<engine::Entity, const Marker&>()) out.emplace_back(e, m.kind);
    return out;
}

}  // namespace

// If one of the four asset stores is missing, nothing is spawned. Missing WorldAssets is no
// obstacle: the bodies then get generated sprites and the stars the procedural field.
void setup_sun(World& w) {
    auto* meshes = w.res_mut<engine::Assets<engine::Mesh>>();
    auto* images = w.res_mut<engine::Assets<engine::Image>>();
    auto* celestial = w.res_mut<engine::Assets<CelestialMaterial>>();
    auto* stars = w.res_mut<engine::Assets<StarMaterial>>();
    if (!meshes || !images || !celestial || !stars) return;
    auto* assets = w.res_mut<quarnel_assets::WorldAssets>();
    const auto quad = meshes->add(mesh::quad_mesh());
    for (size_t i = 0; i < 5; ++i) {
        const Body& b = kBodies[i];
        std::optional<engine::Handle<engine::Image>> tex;
        if (assets && sprite_present(*assets, b.texture)) tex = assets->sprite_texture(b.texture, *images);
        // Covers both a texture that was not found and one that was found but gave no handle.
        if (!tex) tex = images->add(mesh::radial_sprite(b.size, b.inner, b.outer));
        CelestialMaterial m{sky_base(b.alpha, b.bias, b.colour, tex), CelestialExt{b.fade, b.span}};
        const auto mat = celestial->add(std::move(m));
        const engine::Entity e = w.spawn(engine::Mesh3d{quad}, engine::MeshMaterial3d<CelestialMaterial>{mat}, engine::Transform{},
                                         engine::GlobalTransform{}, engine::Visibility::Inherited);
        // Maps the table row to the marker's kind: rows 0 and 1 are sun kinds 0 and 1, row 2 is
        // moon kind 0, row 3 kind 2 and row 4 kind 1. Reordering kBodies means changing this too.
        if (i < 2) w.insert(e, SunSprite{uint8_t(i)});
        else w.insert(e, MoonSprite{uint8_t(i == 2 ? 0 : i == 3 ? 2 : 1)});
    }
    // Alpha 0 at the start; follow_stars later writes each dome's real alpha.
    const glm::vec4 white_clear = linear_of_srgb({1, 1, 1, 0});
    auto spawn_dome = [&](engine::Mesh mesh, std::optional<engine::Handle<engine::Image>> tex, float factor) {
        const auto mat = stars->add({sky_base(engine::AlphaMode::Premultiplied, -1000000, white_clear, std::move(tex)), StarExt{}});
        w.spawn(engine::Mesh3d{meshes->add(std::move(mesh))}, engine::MeshMaterial3d<StarMaterial>{mat}, engine::Transform{},
                engine::GlobalTransform{}, engine::Visibility::Inherited, StarDome{factor});
    };
    if (assets && assets->chain) {
        auto loaded = quarnel_formats::models::load_m2_mesh(*assets->chain, "Environments\\Stars\\Stars.m2");
        if (loaded && !loaded->empty()) {
            const auto one = assets->texture("Environments\\Stars\\Stars.blp", true, true, *images);
            const auto two = assets->texture("Environments\\Stars\\Stars2.blp", true, true, *images);
            // A dome whose texture name contains "Stars2" gets the second image, any other the
            // first. The dome's own alpha becomes the factor that follow_stars multiplies in.
            for (auto& d : mesh::star_domes(*loaded))
                spawn_dome(std::move(d.mesh), d.texture.find("Stars2") != std::string::npos ? two : one, d.alpha);
            return;
        }
    }
    // Reached when there is no chain or the star model fails to load or is empty: one generated
    // field at full factor.
    spawn_dome(mesh::star_field_mesh(350), images->add(mesh::radial_sprite(32, 0.2f, 1.0f)), 1.0f);
}

// Places the disc far out and the glare 12 units from the eye, both along the sun's direction.
// Without a valid direction it returns before the gate steps, so the sprites and the gate keep
// their last state.
void follow_sun(World& w) {
    auto f = frame_of(w);
    if (!f) return;
    const auto& l = *f->light;
    auto dir = follow::body_direction(l.sun_sky_dir);
    if (!dir) return;
    const float size = f->sky_off ? 0.0f : l.sun_disc_scale * 0.0833f;
    // 0.04165 is half of 0.0833, so this is the angle of half the disc's size: about 0.0416 rad at
    // scale 1. It ignores sky_off, so the gate goes on stepping with the real radius while the
    // sprites are scaled to 0.
    const float radius = std::atan(0.04165f * l.sun_disc_scale);
    auto* gate = &w.init_resource<SunFlare>().gate;
    // Cloud cover weakens the sun's glare in a straight line: cover 0.25 passes 0.75. It is
    // sampled at 12 * dir, the glare's own offset from the eye.
    const float e = gate->step(flare_inputs(w, f->dt), f->cam.eye, *dir, l.sun_flare, 1.0f - cloud_cover(w, 12.0f * *dir),
                               radius, 4.0f);
    const float k = follow::storm_factor(l.storm);
    const float t = follow::view_weight(f->cam.forward, *dir);
    const glm::vec3 colour = body_colour(l);
    for (auto [ent, kind] : sprites<SunSprite>(w)) {
        if (kind == 0) {
            // The scale grows with the distance, so the disc's apparent size does not depend on
            // the far plane: size 0.0833 at distance 1000 gives scale 83.3, the same ratio as at
            // any other distance.
            sky::place(w, ent, sprite_at(f->cam.eye + f->body_distance * *dir, *dir, f->body_distance * size));
            auto [lo, hi] = follow::disc_span(dir->y, size);
            write_celestial(w, ent, glm::vec4(colour, 1.0f), glm::vec2(lo, hi), k);
        } else {
            sky::place(w, ent, sprite_at(f->cam.eye + 12.0f * *dir, *dir, f->sky_off ? 0.0f : 3.0f + 17.0f * t));
            // Looking towards the sun strengthens the glare. With k = 1 and e = 0.5 the alpha
            // before byte_step is 0.25 at t = 0 and 0.5 at t = 1, while the scale above goes from
            // 3 to 20.
            write_celestial(w, ent, glm::vec4(colour, follow::byte_step(k * (0.5f + 0.5f * t) * e)), std::nullopt, std::nullopt);
        }
    }
}

// Handles both moons in one pass, each with its own direction, so one can be skipped while the
// other moves. Without a white moon direction its gate is not stepped, and its disc and glare keep
// their last state.
void follow_moons(World& w) {
    auto f = frame_of(w);
    if (!f) return;
    const auto& l = *f->light;
    const auto dir1 = follow::body_direction(l.moon_dir);
    const auto dir2 = follow::body_direction(l.moon02_dir);
    float e = 0;
    if (dir1) {
        const float c = cloud_cover(w, 12.0f * *dir1);
        auto* gate = &w.init_resource<MoonFlare>().gate;
        // Unlike the sun's, this cloud term peaks at half cover: c = 0.5 gives 1, c = 0.25 gives
        // 0.5, and both a clear sky and full cover give 0. The radius again uses half the disc
        // factor, 0.0728875 = 0.145775 / 2.
        e = gate->step(flare_inputs(w, f->dt), f->cam.eye, *dir1, l.moon_flare, 1.0f - std::abs(2.0f * (c - 0.5f)),
                       std::atan(0.0728875f * l.moon_disc_scale), 3.030303f);
    }
    const float k = follow::storm_factor(l.storm);
    const glm::vec3 colour = body_colour(l);
    for (auto [ent, kind] : sprites<MoonSprite>(w)) {
        const auto& dir = kind == 2 ? dir2 : dir1;
        if (!dir) continue;
        if (kind == 0) {
            const float s = f->sky_off ? 0.0f : l.moon_disc_scale * 0.145775f;
            sky::place(w, ent, sprite_at(f->cam.eye + f->body_distance * *dir, *dir, f->body_distance * s));
            auto [lo, hi] = follow::disc_span(dir->y, s);
            write_celestial(w, ent, glm::vec4(colour, 1.0f), glm::vec2(lo, hi), k);
        } else if (kind == 1) {
            const float t = follow::view_weight(f->cam.forward, *dir);
            sky::place(w, ent, sprite_at(f->cam.eye + 12.0f * *dir, *dir, f->sky_off ? 0.0f : 2.0f * l.moon_disc_scale));
            // A tenth of the glare remains when t = 0, and the full e * k is reached at t = 1. The
            // view changes only the alpha here, not the size as it does for the sun.
            write_celestial(w, ent, glm::vec4(colour, follow::byte_step((0.1f + 0.9f * t) * e * k)), std::nullopt, std::nullopt);
        } else {
            const float s2 = f->sky_off ? 0.0f : l.moon02_disc_scale * 0.0833f;
            sky::place(w, ent, sprite_at(f->cam.eye + f->body_distance * *dir, *dir, f->body_distance * s2));
            auto [lo, hi] = follow::disc_span(dir->y, s2);
            // No colour is passed, so the start-up black stays; the storm acts through this moon's
            // own curve instead of storm_factor.
            write_celestial(w, ent, std::nullopt, glm::vec2(lo, hi), follow::second_moon_storm(l.storm));
        }
    }
}

// Centres each dome on the eye, so the stars show no parallax as the camera moves, and scales it
// from the far plane. A dome without a usable material is still placed.
void follow_stars(World& w) {
    auto f = frame_of(w);
    if (!f) return;
    const float alpha = follow::star_alpha(f->light->star_alpha, f->sky_off);
    const float distance = follow::star_distance(f->cam.perspective_far);
    auto* mats = w.res_mut_untracked<engine::Assets<StarMaterial>>();
    std::vector<std::pair<engine::Entity, float>> domes;
    for (auto [e, d] : w.query<engine::Entity, const StarDome&>()) domes.emplace_back(e, d.factor);
    for (auto [e, factor] : domes) {
        const auto* cur = w.get<engine::Transform>(e);
        // Keeps whatever rotation the dome already has; identity is used if it has no transform.
        engine::Transform t{f->cam.eye, cur ? cur->rotation : glm::quat(1, 0, 0, 0), glm::vec3(distance)};
        sky::place(w, e, t);
        const auto* h = w.get<engine::MeshMaterial3d<StarMaterial>>(e);
        if (!mats || !h) continue;
        const glm::vec4 base = linear_of_srgb({1, 1, 1, follow::byte_step(factor * alpha)});
        quarnel_assets::world_assets::write_gated(
            *mats, h->h.id(), [&](const StarMaterial& m) { return m.base.base_color == base; },
            [&](StarMaterial& m) { m.base.base_color = base; });
    }
}

void apply_celestial_visibility(World& w) {
    const auto* weight = w.res<skybox::SkyboxWeight>();
    const auto* under = w.res<liquid::Underwater>();
    const bool hide = (weight && weight->value > 0.99f) || (under && under->value != liquid::Submersion::Dry);
    const auto v = hide ? engine::Visibility::Hidden : engine::Visibility::Inherited;
    std::vector<engine::Entity> bodies;
    for (auto [e, s] : sprites<SunSprite>(w))
        if (s == 0) bodies.push_back(e);
    for (auto [e, s] : sprites<MoonSprite>(w))
        if (s != 1) bodies.push_back(e);
    for (engine::Entity e : sky::entities_with<StarDome>(w)) bodies.push_back(e);
    for (engine::Entity e : bodies) sky::set_if_changed(w, e, v);
}

void SunPlugin::build(engine::App& app) {
    // Guarded so that a material plug-in registered elsewhere is not added twice.
    if (!app.is_plugin_added<engine::ExtendedMaterialPlugin<CelestialExt>>())
        app.add_plugin(engine::ExtendedMaterialPlugin<CelestialExt>{});
    if (!app.is_plugin_added<engine::ExtendedMaterialPlugin<StarExt>>()) app.add_plugin(engine::ExtendedMaterialPlugin<StarExt>{});
    app.init_resource<SunFlare>();
    app.init_resource<MoonFlare>();
    app.add_systems(engine::Startup, engine::system<&setup_sun>().after(quarnel_assets::AssetSet));
    app.add_systems(engine::PostUpdate, engine::system<&follow_sun>().in_set(billboard::BillboardPlace));
    app.add_systems(engine::PostUpdate, engine::system<&follow_moons>().in_set(billboard::BillboardPlace));
    app.add_systems(engine::PostUpdate, engine::system<&follow_stars>().in_set(billboard::BillboardPlace));
    // Ordered after both sets so that it reads the skybox weight and the submersion verdict of the
    // same frame.
    app.add_systems(engine::Update, engine::system<&apply_celestial_visibility>()
                                        .after(skybox::SkyboxResolve)
                                        .after(liquid::SubmersionVerdict));
}

}  // namespace quarnel_world::sun
