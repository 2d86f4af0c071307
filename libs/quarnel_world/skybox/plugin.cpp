/*
 * Chooses the skybox the camera should see, builds its parts the first time it is named, and then
 * shows, fades and moves them. resolve_camera_skybox writes the path and weight; build_skybox
 * turns a new path into one entity per submesh; apply_skybox_visibility matches the parts against
 * path and weight; follow_camera keeps them around the eye. CameraSkybox, SkyboxWeight and
 * BuiltSkyboxes carry the state between these steps, so their order within a frame matters. Built
 * parts are hidden when not wanted, not removed, and serve again when the path returns.
 */
#include "quarnel_world/skybox/plugin.hpp"

#include <map>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/model/submesh.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/light.hpp"
#include "quarnel_formats/models/loading.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/sky/layers.hpp"
#include "quarnel_world/skybox/rules.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::skybox {

namespace {

const engine::log::Target kLog{"quarnel_world::skybox"};

void set_path(engine::World& w, const std::optional<std::string>& path) {
    // Compares through the read-only accessor first, so an unchanged path never takes the mutable
    // one; set_weight does the same. If the resource is absent, nothing is written.
    if (const auto* cur = w.res<CameraSkybox>(); cur && cur->path == path) return;
    if (auto* cur = w.res_mut<CameraSkybox>()) cur->path = path;
}
void set_weight(engine::World& w, float v) {
    if (const auto* cur = w.res<SkyboxWeight>(); cur && cur->value == v) return;
    if (auto* cur = w.res_mut<SkyboxWeight>()) cur->value = v;
}

bool failed(const engine::World& w, const std::optional<std::string>& path) {
    const auto* built = w.res<BuiltSkyboxes>();
    return path && built && built->failed.contains(*path);
}

// Looks up the ghost viewer's skybox in the light catalogue by map and camera position. Gives none
// unless the viewer is a ghost, a catalogue is present and exactly one world camera exists; that
// count also guarantees eye is set before it is read.
std::optional<std::string> ghost_skybox(engine::World& w) {
    const auto* viewer = w.res<view::Viewer>();
    const auto* sampler = w.res<lighting::LightSampler>();
    if (!viewer || !viewer->ghost || !sampler || !sampler->catalog) return std::nullopt;
    std::optional<glm::vec3> eye;
    size_t cameras = 0;
    for (auto [gt] : w.query<const engine::GlobalTransform&, engine::With<view::WorldCamera>>()) {
        ++cameras;
        eye = gt.translation();
    }
    if (cameras != 1) return std::nullopt;
    const auto* map = w.res<terrain::CurrentMap>();
    // Turns engine axes into the catalogue's: an eye at (10, 20, 30) becomes (-30, -10, 20).
    const quarnel_formats::light::Vec3 position{-eye->z, -eye->x, eye->y};
    auto named = sampler->catalog->ghost_skybox(map ? map->id : 0, position);
    if (!named) return std::nullopt;
    return std::string(*named);
}

}  // namespace

void resolve_camera_skybox(engine::World& w) {
    std::optional<std::string> path;
    float weight = 0;
    // A ghost skybox takes precedence at full weight, and the WMO instances are not consulted at
    // all.
    if (auto ghost = ghost_skybox(w)) {
        path = std::move(ghost);
        weight = 1.0f;
    } else {
        const auto* models = w.res<engine::Assets<wmo_portal::WmoModel>>();
        std::vector<std::vector<uint32_t>> flags;
        std::vector<WmoOffer> offers;
        if (models)
            for (auto [inst] : w.query<const wmo_portal::WmoPortalInstance&>()) {
                const auto* m = models->get(inst.model);
                if (!m || !m->skybox) continue;
                std::vector<uint32_t> f;
                f.reserve(m->groups.size());
                for (const auto& g : m->groups) f.push_back(g.flags);
                flags.push_back(std::move(f));
                offers.push_back({*m->skybox, nullptr, &inst.visible});
            }
        // The pointers are filled in only now because flags may reallocate while it grows, which
        // would leave earlier pointers dangling.
        for (size_t i = 0; i < offers.size(); ++i) offers[i].group_flags = &flags[i];
        path = wmo_skybox(offers);
        if (path) {
            const auto* fade = w.res<lighting::WmoCrossfade>();
            // Without a crossfade the weight is 0, yet the path is still published. build_skybox
            // looks only at the path, so the parts can be ready before the fade begins.
            weight = fade ? fade->weight : 0.0f;
        }
    }
    // A skybox that could not be built draws nothing: the gradient dome and the bodies must stay.
    if (failed(w, path)) weight = 0;
    set_path(w, path);
    set_weight(w, weight);
}

void build_skybox(engine::World& w) {
    const auto* camera = w.res<CameraSkybox>();
    auto* built = w.res_mut_untracked<BuiltSkyboxes>();
    // A path enters this set only after a finished build or a lasting failure. The plain early
    // returns below leave it out, so the build is tried again next frame while resources are still
    // arriving.
    if (!camera || !camera->path || !built || built->paths.contains(*camera->path)) return;
    const std::string path = *camera->path;
    if (!w.res<model_mat::LightBinding>()) return;  // no shared light buffer yet: try later
    auto batches = model_mat::M2BatchMaterials::of(w);
    if (!batches || !batches->pieces()) return;
    auto* assets = w.res_mut<quarnel_assets::WorldAssets>();
    if (!assets) return;
    auto* meshes = w.res_mut<engine::Assets<engine::Mesh>>();
    auto* images = w.res_mut<engine::Assets<engine::Image>>();
    if (!meshes || !images) return;
    // Records a failure so the path is not loaded again. The weight is zeroed here as well because
    // resolve_camera_skybox has already run this frame; from the next frame on it finds the path
    // in failed and does so itself.
    auto give_up = [&](void) {
        built->paths.insert(path);
        built->failed.insert(path);
        set_weight(w, 0.0f);
    };
    if (!assets->chain) {
        engine::log::warn(kLog, "skybox '{}' failed to load, keeping the gradient dome: no archives", path);
        give_up();
        return;
    }
    std::map<uint16_t, quarnel_m2::models::types::BoneSpin> spins;
    // Spins are optional: if they cannot be read, or the capture switch is on, the skybox is still
    // built and its parts simply do not turn.
    if (!quarnel_assets::switches::capture.var())
        if (auto s = quarnel_formats::models::load_m2_bone_spins(*assets->chain, path)) spins = std::move(*s);
    auto loaded = quarnel_formats::models::load_m2_mesh(*assets->chain, path);
    if (!loaded) {
        engine::log::warn(kLog, "skybox '{}' failed to load, keeping the gradient dome: {}", path, loaded.error().to_string());
        give_up();
        return;
    }
    if (loaded->empty()) {
        engine::log::warn(kLog, "skybox '{}' has no render batches — keeping the gradient dome", path);
        give_up();
        return;
    }
    for (size_t i = 0; i < loaded->size(); ++i) {
        auto sub = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>(std::move((*loaded)[i]));
        auto mesh = meshes->add(part_mesh(*sub));
        std::optional<engine::Handle<engine::Image>> texture;
        if (sub->texture) texture = assets->texture(*sub->texture, sub->wrap_x, sub->wrap_y, *images);
        quarnel_assets::model::ModelSubmesh batch;
        batch.submesh = sub;
        batch.texture = texture;
        batch.flags = quarnel_assets::model::render_flags_of(*sub);
        // The submesh index sets the draw order, so parts keep the order of the model's batches.
        // The pair holds the solid material first and the fading one second.
        auto mats = batches->skybox(batch, texture, model_mat::skybox_order(i));
        if (!mats) return;  // the light binding went away: try again later
        // Parts start hidden; apply_skybox_visibility, which runs next, shows them if their path
        // is current and the weight is above 0.
        engine::Entity e = w.spawn(engine::Mesh3d{mesh}, engine::MeshMaterial3d<model_mat::ModelMaterial>{mats->first},
                                   engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Hidden,
                                   engine::MeshTag{63}, SkyboxPart{path, mats->first, mats->second});
        // Only a part for which rigid_bone names a bone, and whose bone has a spin, gets
        // SkyboxSpin; follow_camera leaves the others unrotated.
        if (auto bone = rigid_bone(*sub))
            if (auto it = spins.find(*bone); it != spins.end())
                w.insert(e, SkyboxSpin{it->second, {-it->second.pivot[1], it->second.pivot[2], -it->second.pivot[0]}});
    }
    built->paths.insert(path);
}

void apply_skybox_visibility(engine::World& w) {
    const auto* camera = w.res<CameraSkybox>();
    const auto* weight = w.res<SkyboxWeight>();
    if (!camera || !weight) return;
    const float v = weight->value;
    std::vector<std::pair<engine::Entity, SkyboxPart>> parts;
    // The parts are copied out first because the loop below may insert components, which must not
    // happen while the query is being walked.
    for (auto [e, part] : w.query<engine::Entity, const SkyboxPart&>()) parts.emplace_back(e, part);
    for (auto& [e, part] : parts) {
        const bool active = v > 0 && camera->path && *camera->path == part.path;
        sky::set_if_changed(w, e, active ? engine::Visibility::Visible : engine::Visibility::Hidden);
        if (!active) continue;
        // At weight 0.4 the part uses the fading material with 0.4 passed on through its mesh tag;
        // from 1 upward it switches to the solid one.
        const auto& want = v >= 1.0f ? part.solid : part.fade;
        const auto* cur = w.get<engine::MeshMaterial3d<model_mat::ModelMaterial>>(e);
        if (!cur || cur->h.id() != want.id()) {
            if (auto* m = w.get_mut<engine::MeshMaterial3d<model_mat::ModelMaterial>>(e)) m->h = want;
            else w.insert(e, engine::MeshMaterial3d<model_mat::ModelMaterial>{want});
        }
        const auto* tag = w.get<engine::MeshTag>(e);
        const uint32_t word = tag ? tag->v : 0;
        const uint32_t next = mesh_tag::with_alpha(word, v);
        // A missing tag is read as 0 but must still be inserted, so equality alone is not enough
        // to skip the write.
        if (tag && next == word) continue;
        if (auto* t = w.get_mut<engine::MeshTag>(e)) t->v = next;
        else w.insert(e, engine::MeshTag{next});
    }
}

void follow_camera(engine::World& w) {
    auto cam = sky::first_world_camera(w);
    if (!cam) return;
    const auto* time = w.res<engine::FrameTime>();
    const float t = time ? time->elapsed_secs() : 0.0f;
    std::vector<engine::Entity> parts = sky::entities_with<SkyboxPart>(w);
    // Hidden parts are moved too, so they are already in place when they become visible. Without a
    // FrameTime resource the spin is sampled at time 0.
    for (engine::Entity e : parts) {
        engine::Transform tr{cam->eye};
        if (const auto* spin = w.get<SkyboxSpin>(e)) {
            const glm::quat r = quarnel_assets::coords::game_rotation_to_engine(spin->spin.sample(t));
            tr.rotation = r;
            // Keeps the pivot fixed while the part turns about it. With pivot (0, 10, 0) and a
            // quarter turn taking +y to +z, the offset from the eye is (0, 10, -10); the rotated
            // pivot adds (0, 0, 10) and ends at (0, 10, 0) again.
            tr.translation = cam->eye + spin->pivot - r * spin->pivot;
        }
        sky::place(w, e, tr);
    }
}

void SkyboxPlugin::build(engine::App& app) {
    // The systems never create these resources themselves: set_path and set_weight skip an absent
    // one, and build_skybox returns without BuiltSkyboxes.
    app.init_resource<CameraSkybox>();
    app.init_resource<SkyboxWeight>();
    app.init_resource<BuiltSkyboxes>();
    // The set waits for portal visibility and lighting, so the instances' visible groups and the
    // crossfade weight read by resolve_camera_skybox belong to this frame.
    app.configure_sets(engine::Update,
                       engine::sets({SkyboxResolve}).after(wmo_portal::WmoPvsSet).after(lighting::LightingResolveSet));
    app.add_systems(engine::Update, engine::system<&resolve_camera_skybox>().in_set(SkyboxResolve));
    app.add_systems(engine::Update, engine::system<&build_skybox>()
                                        .in_set(SkyboxResolve)
                                        .after<&resolve_camera_skybox>());
    // Running after the build lets this step see new parts at once, and also the zero weight a
    // failed build has just set.
    app.add_systems(engine::Update, engine::system<&apply_skybox_visibility>()
                                        .in_set(SkyboxResolve)
                                        .after<&build_skybox>());
    app.add_systems(engine::PostUpdate,
                    engine::system<&follow_camera>("quarnel_world::skybox::follow_camera").in_set(billboard::BillboardPlace));
}

}  // namespace quarnel_world::skybox
