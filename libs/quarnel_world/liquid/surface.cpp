/*
 * Turns liquid meshes into entities that can be drawn, queried and collided with. At start-up the
 * texture frames of each kind are read, filtered and packed into one image array, which the
 * materials of that kind share; the result becomes the LiquidAssets resource. The spawn functions
 * later look up a material by kind, path and scroll flag, and a failed lookup skips that liquid
 * entirely, so it gets no query record and no collider either. The ids of spawned entities are
 * appended to the caller's list. A separate switch hides the drawn surfaces without removing their
 * entities.
 */
#include "quarnel_world/liquid/surface.hpp"

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_assets/world_assets/images.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"

namespace quarnel_world::liquid {

namespace collider = terrain_stream::collider;

// Frame 1 of the Still row gives XTextures\river\lake_a.1.blp; the number is written without zero
// padding.
std::string frame_path(const FrameRow& row, uint32_t i) { return fmt::format("XTextures\\{}\\{}.{}.blp", row.folder, row.base, i); }

// Gives nullopt for a kind whose frames failed to load, and also for a water kind asked with
// scroll true, since scroll_variants registers no such entry. Both spawn functions take nullopt as
// "do not spawn".
std::optional<engine::Handle<LiquidMaterial>> LiquidAssets::material(LiquidKind kind, LiquidPath path, bool scroll) const {
    auto it = entries.find({kind, path, scroll});
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

// The first usable frame fixes the size for the rest. With frames of 64x64, 128x128, missing and
// 64x64, the first and the last are kept, and the animation is then two frames long. The result is
// empty when no frame is usable.
std::vector<quarnel_formats::BlpMipChain> keep_frames(std::vector<std::optional<quarnel_formats::BlpMipChain>> frames) {
    std::vector<quarnel_formats::BlpMipChain> kept;
    for (auto& f : frames) {
        if (!f || f->width != f->height || f->levels.empty()) continue;
        // The squareness test has already passed, so comparing widths also compares heights.
        if (!kept.empty() && f->width != kept.front().width) continue;
        kept.push_back(std::move(*f));
    }
    return kept;
}

std::vector<bool> scroll_variants(LiquidKind kind) {
    if (is_water(kind)) return {false};
    return {false, true};
}

// The frame count must match the number of layers in the array, so the caller passes the number of
// kept frames and not the count in the table.
LiquidMaterial liquid_material(LiquidKind kind, LiquidPath path, bool scroll, uint32_t frames,
                               engine::Handle<engine::Image> frame_array) {
    const bool water = is_water(kind);
    LiquidMaterial m;
    m.base.base_color = glm::vec4(1.0f);
    m.base.unlit = true;
    m.base.double_sided = true;
    m.base.cull_back = false;
    m.base.fog = true;
    // Water blends with what lies behind it and carries a depth bias; the other kinds are drawn
    // opaque with none.
    m.base.alpha = water ? engine::AlphaMode::Blend : engine::AlphaMode::Opaque;
    m.base.depth_bias = water ? -20000.0f : 0.0f;
    m.ext.frames = std::move(frame_array);
    // The first three numbers are flags: not water, ocean, and inside a WMO. An ocean surface in
    // an interior gets 0, 1, 1, and magma on terrain gets 1, 0, 0.
    m.ext.kind = {water ? 0.0f : 1.0f, kind == LiquidKind::Ocean ? 1.0f : 0.0f, path == LiquidPath::WmoInterior ? 1.0f : 0.0f, 6.0f};
    m.ext.path = {float(uint8_t(path)), 0, 0, 0};
    // Capture runs stop the animation clock so that their pictures repeat.
    m.ext.anim = {0, float(frames), scroll ? 1.0f : 0.0f, quarnel_assets::switches::capture.present() ? 0.0f : 1.0f};
    return m;
}

// Each row of the table loads on its own: a kind without usable frames, or whose array cannot be
// built, is logged and left without entries while the other kinds go on.
LiquidAssets build_liquid_assets(const FrameReader& read, engine::Assets<engine::Image>& images,
                                 engine::Assets<LiquidMaterial>& materials) {
    LiquidAssets out;
    for (const FrameRow& row : kFrameTable) {
        std::vector<std::optional<quarnel_formats::BlpMipChain>> frames;
        // File numbers start at 1. A frame that cannot be read is stored as an empty slot, which
        // keep_frames drops, so one missing file shortens the animation instead of losing the
        // kind.
        for (uint32_t i = 1; i <= row.frames; ++i) frames.push_back(read(frame_path(row, i)));
        auto kept = keep_frames(std::move(frames));
        if (kept.empty()) {
            engine::log::warn("liquid: no frames for {} \u2014 {} water will not render", row.base, kind_name(row.kind));
            continue;
        }
        auto array = quarnel_assets::world_assets::images::liquid_frame_array(kept, is_water(row.kind));
        if (!array) {
            engine::log::warn("liquid: frames of {}: {}", row.base, array.error().to_string());
            continue;
        }
        auto image = images.add(std::move(*array));
        // The materials of a kind differ in path and scroll but hold the same image handle: three
        // for a water kind, six for the others.
        for (LiquidPath path : {LiquidPath::Terrain, LiquidPath::WmoExterior, LiquidPath::WmoInterior})
            for (bool scroll : scroll_variants(row.kind))
                out.entries[{row.kind, path, scroll}] =
                    materials.add(liquid_material(row.kind, path, scroll, uint32_t(kept.size()), image));
    }
    uint32_t n = 0;
    // Every row that loads registers its Terrain entry without scroll, so this one lookup tells
    // whether the kind is there.
    for (const FrameRow& row : kFrameTable) n += out.material(row.kind, LiquidPath::Terrain, false).has_value();
    engine::log::info("liquid: loaded {} water frame set(s)", n);
    return out;
}

std::vector<std::array<uint32_t, 3>> valid_triangles(const LiquidMesh& mesh) {
    std::vector<std::array<uint32_t, 3>> out;
    const size_t n = mesh.positions.size();
    out.reserve(mesh.indices.size() / 3);
    // Adding to i, rather than subtracting from the size, keeps an empty index list from wrapping
    // around. With eight indices the loop takes the triples at 0 and 3 and leaves the last two.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::array<uint32_t, 3> t{mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
        if (t[0] < n && t[1] < n && t[2] < n) out.push_back(t);
    }
    return out;
}

// Positions are converted to engine axes but not placed; the entity's transform does that. Every
// normal points along y, the engine's height axis.
engine::Mesh liquid_engine_mesh(const LiquidMesh& mesh, std::optional<std::array<float, 3>> tint) {
    const size_t n = mesh.positions.size();
    std::vector<glm::vec3> pos(n), normal(n, glm::vec3(0, 1, 0));
    // Per-vertex lists shorter than the positions (a damaged file) read as zeros rather than past
    // their end.
    std::vector<glm::vec2> uv(n, glm::vec2(0.0f)), depth(n, glm::vec2(0.0f));
    for (size_t i = 0; i < n; ++i) {
        const auto& p = mesh.positions[i];
        pos[i] = collider::to_engine(p[0], p[1], p[2]);
        if (i < mesh.uvs.size()) uv[i] = {mesh.uvs[i][0], mesh.uvs[i][1]};
        // The depth travels in the x of the second UV set, and y stays zero.
        if (i < mesh.depths.size()) depth[i] = {mesh.depths[i], 0.0f};
    }
    engine::Mesh m;
    m.set(engine::mesh_attr::POSITION, engine::attribute_bytes(pos));
    m.set(engine::mesh_attr::NORMAL, engine::attribute_bytes(normal));
    m.set(engine::mesh_attr::UV0, engine::attribute_bytes(uv));
    m.set(engine::mesh_attr::UV1, engine::attribute_bytes(depth));
    // Without a tint the mesh has no colour attribute at all, rather than a white one.
    if (tint) m.set(engine::mesh_attr::COLOR, engine::attribute_bytes(std::vector<glm::vec4>(n, glm::vec4((*tint)[0], (*tint)[1], (*tint)[2], 1))));
    std::vector<uint32_t> idx;
    for (const auto& t : valid_triangles(mesh)) idx.insert(idx.end(), t.begin(), t.end());
    m.set_indices(std::move(idx));
    return m;
}

// Gives nullopt when no valid triangle remains. All vertices are kept, even those no triangle
// uses, because the triangles refer to them by position in the list.
std::optional<collision::MeshCollider> liquid_collider(const LiquidMesh& mesh) {
    if (mesh.indices.size() < 3) return std::nullopt;
    collision::MeshData data;
    data.vertices.reserve(mesh.positions.size());
    for (const auto& p : mesh.positions) data.vertices.push_back(collider::to_engine(p[0], p[1], p[2]));
    data.triangles = valid_triangles(mesh);
    if (data.triangles.empty()) return std::nullopt;
    return collision::build_mesh_collider(std::move(data));
}

namespace {

// A mesh that yields no collider leaves its entity drawn and queryable. The collider handed over
// is already complete, hence the built flag.
void attach_collider(engine::EntityCommands& e, const LiquidMesh& mesh) {
    auto c = liquid_collider(mesh);
    if (!c) return;
    collider::PendingCollider pending;
    pending.collider = std::move(*c);
    pending.layers = collision::liquid_layers();
    pending.body = true;
    pending.built = true;
    e.insert(std::move(pending));
}

}  // namespace

void spawn_liquids(engine::Commands& commands, std::span<const LiquidMesh> meshes, const LiquidAssets* assets,
                   engine::Assets<engine::Mesh>& mesh_store, std::vector<engine::Entity>& spawned) {
    if (!assets) return;
    for (const LiquidMesh& mesh : meshes) {
        auto material = assets->material(mesh.kind, LiquidPath::Terrain, false);
        if (!material) continue;
        // Terrain liquids are already in world coordinates, so the transform is the identity, and
        // they belong to no WMO room, so there is no pool.
        WaterChunkInfo info = wet_footprint(mesh, engine::Transform{}, std::nullopt);
        auto handle = mesh_store.add(liquid_engine_mesh(mesh, std::nullopt));
        auto e = commands.spawn(engine::Mesh3d{handle}, engine::MeshMaterial3d<LiquidMaterial>{*material}, engine::Transform{},
                                engine::GlobalTransform{}, engine::Visibility::Inherited, LiquidSurface{},
                                wmo_portal::exterior_cull::ExteriorScene{}, std::move(info), LiquidSoundSource{mesh.raw_type});
        spawned.push_back(e.id());
        if (is_water(mesh.kind)) e.insert(FoamPatch{});
        attach_collider(e, mesh);
    }
}

void spawn_wmo_liquids(engine::Commands& commands, const LiquidMesh* mesh, const LiquidAssets* assets,
                       engine::Assets<engine::Mesh>& mesh_store, const engine::Transform& placement, bool interior,
                       const WmoPool& pool, std::span<const std::array<float, 3>> material_colors,
                       std::vector<engine::Entity>& spawned) {
    if (!mesh || !assets) return;
    // Raw types 6 and 7 ask for the scrolling material; terrain liquids do not use it, whatever
    // their type.
    const bool scroll = mesh->raw_type == 6 || mesh->raw_type == 7;
    const LiquidPath path = interior ? LiquidPath::WmoInterior : LiquidPath::WmoExterior;
    std::optional<std::array<float, 3>> tint;
    // The material index comes from the mesh and may lie past the colour list: index 3 with three
    // colours leaves the water untinted.
    if (interior && is_water(mesh->kind) && mesh->material && *mesh->material < material_colors.size())
        tint = material_colors[*mesh->material];
    auto material = assets->material(mesh->kind, path, scroll);
    if (!material) return;
    if (scroll) engine::log::debug("liquid: {} nibble {} takes the scroll lane", kind_name(mesh->kind), mesh->raw_type);
    auto handle = mesh_store.add(liquid_engine_mesh(*mesh, tint));
    auto e = commands.spawn(engine::Mesh3d{handle}, engine::MeshMaterial3d<LiquidMaterial>{*material}, placement,
                            engine::GlobalTransform::from(placement), engine::Visibility::Inherited, LiquidSurface{},
                            engine::MeshTag{0}, LiquidSoundSource{mesh->raw_type});
    // The drawn mesh stays in the WMO's local coordinates, while this record is computed through
    // the placement, so that queries can compare it with world points.
    e.insert(wet_footprint(*mesh, placement, pool));
    if (is_water(mesh->kind)) e.insert(FoamPatch{});
    attach_collider(e, *mesh);
    spawned.push_back(e.id());
}

std::vector<LiquidMesh> tile_liquids(std::span<const quarnel_formats::terrain::ChunkMesh> chunks) {
    std::vector<LiquidMesh> out;
    for (const auto& ch : chunks) out.insert(out.end(), ch.liquids.begin(), ch.liquids.end());
    return out;
}

// Liquids and group records are matched by the same index g, which is also the group number in the
// room.
void spawn_placement_liquids(engine::Commands& commands, const quarnel_assets::wmo::WmoModel& model, const LiquidAssets* assets,
                             engine::Assets<engine::Mesh>& mesh_store, const engine::Transform& placement, engine::Entity instance,
                             std::vector<engine::Entity>& spawned) {
    for (size_t g = 0; g < model.liquids.size(); ++g) {
        if (!model.liquids[g]) continue;
        // The root's record of the group says whether it is indoors and bounds its pool; without one
        // the liquid is outdoors and its pool has no floor.
        const bool has_record = g < model.group_infos.size();
        const bool interior = has_record && model.group_infos[g].interior;
        std::optional<std::pair<glm::vec3, glm::vec3>> box;
        if (has_record) {
            const auto& record = model.group_infos[g];
            box.emplace(glm::vec3(record.bounds_min[0], record.bounds_min[1], record.bounds_min[2]),
                        glm::vec3(record.bounds_max[0], record.bounds_max[1], record.bounds_max[2]));
        }
        // The group number is clamped, not cut to 16 bits: index 70000 becomes 65535, where a
        // plain cast would give 4464, the number of another group.
        const WmoPool pool = WmoPool::make(WmoRoom{instance, uint16_t(std::min<size_t>(g, UINT16_MAX))}, placement, box);
        spawn_wmo_liquids(commands, &*model.liquids[g], assets, mesh_store, placement, interior, pool, model.material_colors, spawned);
    }
}

namespace {

// Returning early leaves the LiquidAssets resource uninserted. The spawn functions accept a null
// assets pointer and then do nothing.
void setup_liquid(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> world_assets,
                  engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images,
                  engine::Option<engine::ResMut<engine::Assets<LiquidMaterial>>> materials) {
    // Without an installation or the asset stores no liquid is ever spawned.
    if (!world_assets || !(*world_assets)->chain || !images || !materials) return;
    const quarnel_formats::chain::Chain& chain = *(*world_assets)->chain;
    // The reader refers to the chain by reference, so it must not outlive this call. Any read
    // error becomes an empty frame.
    FrameReader read = [&](const std::string& path) -> std::optional<quarnel_formats::BlpMipChain> {
        auto r = quarnel_formats::read_texture_mip_chain(chain, path);
        if (!r) return std::nullopt;
        return std::move(*r);
    };
    commands.insert_resource(build_liquid_assets(read, (*images).edit(), (*materials).edit()));
}

void hide_liquid_surfaces(engine::Query<engine::Mut<engine::Visibility>, engine::With<LiquidSurface>> surfaces) {
    for (auto [v] : surfaces) v.set_if_neq(engine::Visibility::Hidden);
}

}  // namespace

void add_setup_liquid(engine::App& app) {
    // The set-up reads WorldAssets, so it has to run after the set that provides it.
    app.add_systems(engine::Startup, engine::system<&setup_liquid>().after(quarnel_assets::AssetSet));
}

// Hiding comes after the exterior cull, so a visibility set there is overwritten in the same
// frame, and before propagation, so that the hidden state takes effect in that frame.
void add_hide_liquid_surfaces(engine::App& app) {
    app.add_systems(engine::PostUpdate, engine::system<&hide_liquid_surfaces>()
                                            .after(wmo_portal::exterior_cull::ExteriorCullSet)
                                            .before(engine::labels::VisibilityPropagate)
                                            .run_if(engine::Condition::named("QUARNEL_NO_LIQUID", [] {
                                                // The presence of the switch decides, not its value.
                                                return quarnel_world::switches::no_liquid.present();
                                            })));
}

}  // namespace quarnel_world::liquid
