/*
 * Puts the dome entity in the world and keeps it coloured, shown or hidden, and centred on the
 * camera. setup_sky spawns it at startup; after that update_sky_colors carries the frame's
 * lighting into its material, apply_sky_visibility decides whether it shows, and follow_camera
 * places and scales it. The systems meet only through the world's components and resources, and
 * without exactly one dome the three updates do nothing. first_world_camera and place also serve
 * the skybox parts.
 */
#include "quarnel_world/sky/plugin.hpp"

#include <cstring>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/materials/common.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/shaders.hpp"
#include "quarnel_world/sky/layers.hpp"
#include "quarnel_world/skybox/plugin.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::sky {

namespace loc = quarnel_assets::materials::location;

std::optional<SkyCamera> first_world_camera(engine::World& w) {
    for (auto [gt, projection] : w.query<const engine::GlobalTransform&, engine::Opt<const engine::Projection>,
                                         engine::With<view::WorldCamera>>()) {
        SkyCamera c;
        c.eye = gt.translation();
        const glm::vec3 z(gt.m[2]);
        const float len = glm::length(z);
        // The camera looks down its negative z axis. Dividing by the length removes scale, and a
        // zero, NaN or infinite axis leaves the default forward (0, 0, -1).
        if (len > 0 && std::isfinite(len)) c.forward = -z / len;
        if (projection)
            if (const auto* p = std::get_if<engine::Perspective>(&projection->p)) c.perspective_far = p->far;
        return c;
    }
    return std::nullopt;
}

// Writes the local and world transforms together, so the result does not wait for a propagation
// step. The world transform is built from t alone, which is right only for an entity without a
// parent.
void place(engine::World& w, engine::Entity e, const engine::Transform& t) {
    if (auto* tr = w.get_mut<engine::Transform>(e)) *tr = t;
    else w.insert(e, t);
    if (auto* gt = w.get_mut<engine::GlobalTransform>(e)) *gt = engine::GlobalTransform::from(t);
    else w.insert(e, engine::GlobalTransform::from(t));
}

std::string SkyExt::fragment() { return std::string(shaders::sky); }

std::vector<uint8_t> SkyExt::uniform() const {
    // The block is copied byte for byte, so the field order and 112-byte size of SkyColors must
    // match the uniform block the shader declares.
    std::vector<uint8_t> b(sizeof(SkyColors));
    std::memcpy(b.data(), &colors, sizeof(SkyColors));
    return b;
}

void use_sky_vertex(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout) {
    d.vs.path = std::string(shaders::sky_vertex);
    // The define is added only when the mesh layout carries colours; dome_mesh sets none, so the
    // dome draws without it.
    for (const auto& a : layout.attrs)
        if (a.location == loc::color) d.defs.push_back("HAS_VERTEX_COLOR");
}

void SkyExt::specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key&) {
    d.label = "sky dome";
    use_sky_vertex(d, layout);
    quarnel_assets::materials::require_attributes(d, layout, "sky dome", {loc::position});
}

namespace {

// Zero domes and several domes both give none, and the systems that call this then leave the world
// as it is.
std::optional<engine::Entity> the_dome(engine::World& w) {
    auto all = entities_with<Sky>(w);
    if (all.size() != 1) return std::nullopt;
    return all[0];
}

}  // namespace

void setup_sky(engine::World& w) {
    auto* meshes = w.res_mut<engine::Assets<engine::Mesh>>();
    auto* materials = w.res_mut<engine::Assets<SkyMaterial>>();
    if (!meshes || !materials) return;
    SkyMaterial m;
    m.base.base_color = glm::vec4(1.0f);
    m.base.unlit = true;
    // The camera sits inside the sphere, so back faces must not be culled.
    m.base.cull_back = false;
    m.base.double_sided = true;
    m.base.alpha = engine::AlphaMode::Opaque;
    auto mesh = meshes->add(dome_mesh());
    auto mat = materials->add(std::move(m));
    w.spawn(engine::Mesh3d{mesh}, engine::MeshMaterial3d<SkyMaterial>{mat}, engine::Transform{}, engine::GlobalTransform{},
            engine::Visibility::Inherited, Sky{});
}

void update_sky_colors(engine::World& w) {
    const auto* lighting = w.res<lighting::GameLighting>();
    auto dome = the_dome(w);
    auto* materials = w.res_mut_untracked<engine::Assets<SkyMaterial>>();
    if (!lighting || !dome || !materials) return;
    const auto* handle = w.get<engine::MeshMaterial3d<SkyMaterial>>(*dome);
    if (!handle) return;
    // Quantising first means lighting drift smaller than one step usually yields an equal block,
    // and the equality test below then finds nothing to write.
    const SkyColors next = quantised(lighting->sky, lighting->fog_color, lighting->sky_warp, lighting->sun_sky_dir);
    quarnel_assets::world_assets::write_gated(
        *materials, handle->h.id(), [&](const SkyMaterial& m) { return m.ext.colors == next; },
        [&](SkyMaterial& m) { m.ext.colors = next; });
}

void apply_sky_visibility(engine::World& w) {
    auto dome = the_dome(w);
    if (!dome) return;
    const auto* debug = w.res<dev_state::DebugState>();
    const auto* weight = w.res<skybox::SkyboxWeight>();
    const auto* under = w.res<liquid::Underwater>();
    // A missing resource counts as no reason to hide. While a skybox fades in, at weight 0.5 for
    // example, the dome is still drawn; it goes only above 0.99.
    const bool hide = (debug && debug->lighting.sky_off) || (weight && weight->value > 0.99f) ||
                      (under && under->value != liquid::Submersion::Dry);
    set_if_changed(w, *dome, hide ? engine::Visibility::Hidden : engine::Visibility::Inherited);
}

void follow_camera(engine::World& w) {
    auto cam = first_world_camera(w);
    auto dome = the_dome(w);
    if (!cam || !dome) return;
    const float r = dome_radius(cam->perspective_far);
    engine::Transform t{cam->eye};
    // The mesh has radius 1, so the scale is the radius: a far clip of 1000 gives 900, inside the
    // clip distance.
    t.scale = glm::vec3(r);
    place(w, *dome, t);
}

void SkyPlugin::build(engine::App& app) {
    if (!app.is_plugin_added<engine::ExtendedMaterialPlugin<SkyExt>>()) app.add_plugin(engine::ExtendedMaterialPlugin<SkyExt>{});
    app.add_systems(engine::Startup, engine::system<&setup_sky>().after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&update_sky_colors>().in_set(lighting::LightingConsumeSet));
    // Runs after both sets so that the skybox weight and the underwater verdict are this frame's
    // and not the last one's.
    app.add_systems(engine::Update, engine::system<&apply_sky_visibility>()
                                        .after(skybox::SkyboxResolve)
                                        .after(liquid::SubmersionVerdict));
    app.add_systems(engine::PostUpdate, engine::system<&follow_camera>("quarnel_world::sky::follow_camera").in_set(billboard::BillboardPlace));
}

}  // namespace quarnel_world::sky
