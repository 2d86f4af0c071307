/*
 * Turns display ids into DisplayModels and later fills these with drawable parts.
 * new_creature_display and new_gameobject_display look the id up, request the asset and leave the
 * parts unset. build_parts then goes by the handle to build_wmo or build_m2, which gather meshes
 * from the shared forms and materials from the material cache. Both collect their parts locally
 * and touch the display only once nothing can fail any more, so a build that returns false can
 * simply be called again.
 */
#include "quarnel_app/game/entities/display.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_formats/creature_tables.hpp"

namespace quarnel_app::entities::display {

namespace {
const engine::log::Target kLog{"quarnel_app::entities"};

// Folds ASCII letters only and does not depend on the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

namespace pl = quarnel_world::placements;

// The leading 0 or 1 keeps M2 and WMO ids apart. The handle must hold one of the two, since
// without an M2 the WMO is read unchecked; build_parts deals with empty handles before it gets
// here.
pl::ModelKey key_of(const ModelHandle& h) {
    if (const auto* m = h.m2()) return {0, m->id().untyped()};
    return {1, h.wmo()->id().untyped()};
}

// The shared cache leaves a refused part's mesh empty; the display draws the placeholder there so
// that one corrupt batch neither stalls nor breaks its model.
engine::Handle<engine::Mesh> or_placeholder(const engine::Handle<engine::Mesh>& mesh, const BuildContext& ctx) {
    return mesh.id().valid() ? mesh : ctx.placeholder;
}

void take_static(EntityPart& p, const std::vector<pl::StaticForm>& statics, size_t i, const BuildContext& ctx) {
    // Forms and submeshes share their index. A submesh past the end of the forms draws the
    // placeholder and keeps its default bounds.
    if (i < statics.size()) {
        p.mesh = or_placeholder(statics[i].mesh, ctx);
        p.bounds = forms::bounds_of(statics[i].box);
    } else {
        p.mesh = ctx.placeholder;
    }
}

// Clears what a built display holds before storing anew.
void clear_records(DisplayModel& d) {
    // The parts are not cleared here; the builders replace them as their last step. The handle,
    // folder and skins also stay, because a rebuild needs them.
    d.animations.reset();
    d.emitters.clear();
    d.ribbons.clear();
    d.lights.clear();
    d.pivots.clear();
    d.key_joint.reset();
    d.head_joint.reset();
    d.attachments.clear();
    d.markers.clear();
    d.cch_marker.reset();
    d.portrait_camera.reset();
    d.second_camera.reset();
    d.trail_anchors.reset();
    d.inverse_bindposes.reset();
    d.scalar_flag = 0;
    d.scalar_value = 0;
    d.camera_pivot = {};
    d.selection_radius = d.overhead_fallback = d.stand_box_height = 0;
    d.body_center = glm::vec3(0.0f);
    d.tilt_flags = 0;
    d.collider.reset();
}

}  // namespace

bool DisplayModel::welds_billboard() const {
    // Before the parts are built the answer is false, so it holds only for a finished display.
    if (!parts) return false;
    return std::any_of(parts->begin(), parts->end(), [](const EntityPart& p) { return p.weld_billboard; });
}

DisplayModel empty_shell() { return DisplayModel{}; }

DisplayModel no_model() {
    DisplayModel d;
    // A list that is set but empty is also what build_parts gives a display without a handle, so
    // this one is already finished. empty_shell leaves the list unset.
    d.parts = std::vector<EntityPart>{};
    return d;
}

std::string_view model_folder(std::string_view path) {
    // Either kind of slash ends the folder: "Creature\Wolf\Wolf.mdx" gives "Creature\Wolf". A bare
    // file name gives an empty folder.
    const auto at = path.find_last_of("/\\");
    return at == std::string_view::npos ? std::string_view{} : path.substr(0, at);
}

bool is_character_path(std::string_view path) {
    constexpr std::string_view prefix = "character\\";
    if (path.size() < prefix.size()) return false;
    // Letter case is ignored but the separator must be a backslash, so "CHARACTER\Orc" matches and
    // "character/orc" does not.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(path[i]) != prefix[i]) return false;
    return true;
}

DisplayModel new_creature_display(const quarnel_formats::creatures::CreatureCatalog& catalog, uint32_t display_id,
                                  engine::AssetServer& server) {
    const auto model = catalog.model(display_id);
    // A NaN or non-positive scale draws nothing (the comparison is false for NaN).
    if (!model || !(model->scale > 0.0f)) return no_model();
    DisplayModel d;
    d.handle.h = server.load<M2Model>(quarnel_assets::m2_url(model->model_path));
    // The folder is kept because the skin names are resolved against it when the parts are built.
    d.folder = std::string(model_folder(model->model_path));
    d.is_character = is_character_path(model->model_path);
    d.skins = model->skin_textures;
    d.extra = model->appearance;
    return d;
}

DisplayModel new_gameobject_display(const quarnel_formats::gameobjects::GameObjectCatalog& catalog,
                                    uint32_t display_id, engine::AssetServer& server) {
    const auto path = catalog.model(display_id);
    if (!path) return no_model();
    DisplayModel d;
    // The path is lowered for this test alone, so ".WMO" is recognised too; the load uses the path
    // as the catalog spells it.
    if (lowered(*path).ends_with(".wmo"))
        d.handle.h = server.load<WmoModel>(quarnel_assets::wmo_url(*path));
    else
        d.handle.h = server.load<M2Model>(quarnel_assets::m2_url(*path));
    return d;
}

// Picks the texture of one batch: the object texture for slot 2, then the batch's own texture,
// then one of the display's three creature skins. No value means that none of them applied.
std::optional<engine::Handle<engine::Image>> resolve_skin(const quarnel_assets::model::ModelSubmesh& submesh,
                                                          std::string_view folder,
                                                          const std::array<std::optional<std::string>, 3>& skins,
                                                          const std::optional<std::string>& object_texture,
                                                          engine::AssetServer& server) {
    if (submesh.flags.character_texture_slot == 2) {
        // A slot 2 batch without an object texture ends here and does not fall back to its own
        // texture or a creature skin.
        if (!object_texture) return std::nullopt;
        return server.load<engine::Image>(quarnel_assets::skin_url(folder, *object_texture));
    }
    if (submesh.texture) return submesh.texture;
    if (submesh.submesh && submesh.submesh->creature_skin) {
        const uint8_t slot = *submesh.submesh->creature_skin;
        // The slot comes from the model data, so it is checked before it indexes the three skins.
        if (slot < 3 && skins[slot]) return server.load<engine::Image>(quarnel_assets::skin_url(folder, *skins[slot]));
    }
    return std::nullopt;
}

std::optional<TrimeshCollider> model_local_collider(const quarnel_formats::models::collision::CollisionMesh& mesh,
                                                    std::string_view what) {
    if (mesh.indices.size() <= 2) return std::nullopt;
    // Indices left over after the last whole triangle are ignored: 8 indices make 2 triangles, and
    // the last two are neither checked nor used.
    const size_t triangles = mesh.indices.size() / 3;
    const size_t vertices = mesh.vertices.size();
    // A hostile file may name vertices that do not exist; the mesh is refused whole rather than
    // read past its vertex list or built with holes.
    for (size_t i = 0; i < triangles * 3; ++i) {
        if (mesh.indices[i] >= vertices) {
            engine::log::warn(kLog, "display: {} collision index {} at {} lies past its {} vertices, no collider", what,
                              mesh.indices[i], i, vertices);
            return std::nullopt;
        }
    }
    TrimeshCollider c;
    c.vertices.reserve(vertices);
    // Turns model axes into engine axes: (1, 2, 3) becomes (-2, 3, -1). This is a pure rotation
    // without mirroring, so the triangles keep their winding and the indices are copied as they
    // are.
    for (const auto& v : mesh.vertices) c.vertices.emplace_back(-v[1], v[2], -v[0]);
    c.triangles.reserve(triangles);
    for (size_t t = 0; t < triangles; ++t)
        c.triangles.push_back({mesh.indices[3 * t], mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]});
    return c;
}

Anchors anchors_of(const std::optional<quarnel_m2::models::bounds::M2Bounds>& bounds) {
    Anchors a;
    if (!bounds) return a;
    const auto& b = *bounds;
    // A box whose top lies below its bottom counts as height 0 rather than giving a negative
    // pivot.
    const float h = std::max(b.bbox_max[2] - b.bbox_min[2], 0.0f);
    // Kind 1 carries its own pivot value; kind 0 takes nine tenths of the box height.
    const float pivot = b.attachment17_z ? *b.attachment17_z + 0.0972f : 0.9f * h;
    // For a box 2.0 high the pivot is 1.8; with an attachment at 1.5 it is 1.5972 whatever the
    // height.
    a.camera_pivot = {pivot, b.vertex_radius};
    a.selection_radius = b.xy_radius;
    a.stand_box_height = b.stand_height;
    a.overhead_fallback = h;
    // The middle of the box, turned into engine axes like the collider vertices. A box from (0,
    // -1, 0) to (2, 3, 4) has its middle at (1, 1, 2), which becomes (-1, 2, -1).
    a.body_center = glm::vec3(-(b.bbox_min[1] + b.bbox_max[1]) / 2, (b.bbox_min[2] + b.bbox_max[2]) / 2,
                              -(b.bbox_min[0] + b.bbox_max[0]) / 2);
    return a;
}

namespace {

bool build_wmo(DisplayModel& d, BuildContext& ctx, bool with_collider, std::string_view label) {
    const auto& handle = *d.handle.wmo();
    const WmoModel* wmo = ctx.wmos.get(handle.id());
    if (!wmo) return false;
    const pl::ModelKey key = key_of(d.handle);
    // Until the static form is ready the build stops here with the display unchanged.
    if (!ctx.forms.require(key, pl::kStaticForm, 0)) return false;
    std::optional<TrimeshCollider> collider;
    if (with_collider && wmo->collision) collider = model_local_collider(*wmo->collision, label);
    static const std::vector<pl::StaticForm> none;
    const auto* statics = ctx.forms.static_meshes(key);
    // An empty list stands in when there are no forms, so that the parts still get built, with
    // placeholders.
    if (!statics) statics = &none;
    std::vector<EntityPart> parts;
    parts.reserve(wmo->submeshes.size());
    for (size_t i = 0; i < wmo->submeshes.size(); ++i) {
        const auto& s = wmo->submeshes[i];
        auto material = ctx.materials->steady(s, s.texture, 0);
        // One material that is not ready gives up the whole attempt; the parts gathered so far are
        // local and are dropped with it.
        if (!material) return false;
        EntityPart p;
        take_static(p, *statics, i, ctx);
        p.material = *material;
        p.batch = s;
        p.batch.billboard.reset();
        p.geoset = s.flags.section_id;
        p.batch_attrs = {0, s.flags.blend_mode, s.flags.two_sided};
        // Where build_m2 stores the character texture slot, 255 is written instead: a WMO batch
        // uses its own texture and goes through no skin lookup.
        p.texture_role = 255;
        parts.push_back(std::move(p));
    }
    // Has to come before the collider is stored, because clearing resets the collider as well.
    clear_records(d);
    d.collider = std::move(collider);
    d.parts = std::move(parts);
    return true;
}

bool build_m2(DisplayModel& d, BuildContext& ctx, bool with_collider, std::string_view label) {
    const auto& handle = *d.handle.m2();
    const M2Model* m2 = ctx.m2s.get(handle.id());
    if (!m2) return false;
    const pl::ModelKey key = key_of(d.handle);
    // An M2 needs both forms, since its parts carry a static and a skinned mesh.
    if (!ctx.forms.require(key, pl::kStaticForm | pl::kSkinnedForm, 0)) return false;

    static const std::vector<pl::StaticForm> no_statics;
    static const std::vector<engine::Handle<engine::Mesh>> no_skinned;
    const auto* statics = ctx.forms.static_meshes(key);
    const auto* skinned = ctx.forms.skinned_meshes(key);
    if (!statics) statics = &no_statics;
    if (!skinned) skinned = &no_skinned;

    std::vector<EntityPart> parts;
    parts.reserve(m2->submeshes.size());
    for (size_t i = 0; i < m2->submeshes.size(); ++i) {
        const auto& s = m2->submeshes[i];
        auto texture = resolve_skin(s, d.folder, d.skins, d.object_texture, ctx.server);
        // The lane follows from the batch's place in the model, so it is the same on each attempt.
        const uint16_t lane = batch_lane(i);
        auto v = ctx.materials->entity_variants(s, std::move(texture), lane, ctx.uv);
        if (!v) return false;
        EntityPart p;
        p.material = v->base;
        p.variants = {v->matte, v->interior, v->interior_blend, v->blend, v->prefill};
        take_static(p, *statics, i, ctx);
        // A batch past the end of the skinned list keeps its default handle here, while an invalid
        // mesh inside the list becomes the placeholder.
        if (i < skinned->size()) p.skinned_mesh = or_placeholder((*skinned)[i], ctx);
        p.billboard = s.billboard;
        p.batch = s;
        p.geoset = s.flags.section_id;
        // The batch's own key bytes (the model's load-time slots hold nothing of the file): the
        // merging keys on them, and two-sidedness picks the alternate character skin set.
        p.batch_attrs = {s.flags.additive, s.flags.blend_mode, s.flags.two_sided};
        p.weld_billboard = s.submesh && s.submesh->non_separable_billboard;
        p.texture_role = s.flags.character_texture_slot;
        parts.push_back(std::move(p));
    }

    // From here on nothing returns false, so the old records can go. Clearing first matters
    // because the optional values below are set only when the model has them, and stale ones would
    // otherwise survive a rebuild.
    clear_records(d);
    d.emitters = m2->emitters;
    d.ribbons = m2->ribbons;
    d.lights = m2->lights;
    d.pivots = m2->joints;
    d.key_joint = m2->lower_spine_joint;
    d.head_joint = m2->head_joint;
    d.attachments = m2->attachments;
    d.markers = m2->markers;
    d.cch_marker = m2->cch_point;
    d.portrait_camera = m2->portrait_camera;
    d.second_camera = m2->camera1;
    d.trail_anchors = m2->string_anchors;
    // An invalid handle leaves the bind poses unset, so a reader can tell by the optional alone
    // whether there are any.
    if (m2->inverse_bindposes.id().valid()) d.inverse_bindposes = m2->inverse_bindposes;
    // A first sequence of 2.5 seconds stores 2.5 with flag 1; a missing or zero length stores flag
    // 0, which readers take as no length.
    d.scalar_value = m2->first_sequence_seconds.value_or(0.0f);
    d.scalar_flag = d.scalar_value > 0.0f ? 1 : 0;
    d.animations = m2->animations;
    const Anchors a = anchors_of(m2->bounds);
    d.camera_pivot = a.camera_pivot;
    d.selection_radius = a.selection_radius;
    d.stand_box_height = a.stand_box_height;
    d.overhead_fallback = a.overhead_fallback;
    d.body_center = a.body_center;
    // Just the two lowest header bits are kept: 0x0B gives 3.
    d.tilt_flags = uint8_t(m2->header_flags & 3u);
    // A refused collision mesh leaves the collider empty but does not fail the build.
    if (with_collider && m2->collision) d.collider = model_local_collider(*m2->collision, label);
    d.parts = std::move(parts);
    return true;
}

}  // namespace

// True means the display is finished, possibly with nothing to draw. False means that something it
// needs is not there yet and the display is as it was before the call.
bool build_parts(DisplayModel& display, BuildContext& ctx, bool with_collider, std::string_view label) {
    // Every material request below needs the shared light buffer.
    if (!ctx.materials || !ctx.materials->pieces()) return false;
    // Without a handle there is nothing to wait for, so the display is finished at once with no
    // parts and no leftover records.
    if (display.handle.none()) {
        clear_records(display);
        display.parts = std::vector<EntityPart>{};
        return true;
    }
    if (display.handle.wmo()) return build_wmo(display, ctx, with_collider, label);
    return build_m2(display, ctx, with_collider, label);
}

}  // namespace quarnel_app::entities::display
