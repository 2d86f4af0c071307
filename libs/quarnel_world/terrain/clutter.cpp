/*
 * Turns per-chunk plant placements into merged, drawable meshes around the world camera and takes
 * them away again as it moves off. scatter_tile_clutter computes and stores the placements with a
 * bounding box on one entity per chunk. stream_chunk_clutter later measures the camera against
 * those boxes and has build_chunk merge the nearest chunks, reading model geometry through the
 * shared ClutterGeometry cache. A change of alpha drops only the built meshes, while a change of
 * density replaces the chunk entities themselves. setup_clutter must have created the cache before
 * streaming does anything.
 */
#include "quarnel_world/terrain/clutter.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

#include "engine/core/log.hpp"

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/materials/model.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/models/loading.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/switches.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::terrain {

namespace {

using quarnel_formats::ground_effects::GroundDoodadPlacement;
using ModelMaterial = engine::ExtendedMaterial<quarnel_assets::materials::GameModelExt>;

// The result points into the argument's string, so it is valid only while that string lives.
// from_env parses it within the same expression, which keeps even a temporary alive long enough.
std::optional<std::string_view> env_view(const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

// Maps (x, y, z) to (-y, z, -x), so (1, 2, 3) becomes (-2, 3, -1) and source height ends up on
// engine y. It is a pure rotation: lengths and triangle winding survive it.
glm::vec3 to_engine(const std::array<float, 3>& p) { return {-p[1], p[2], -p[0]}; }

// Squared distance from a point to an axis-aligned box, 0 when the point is inside. On each axis
// at most one of lo - c and c - hi is positive; for x = 5 against a box from 0 to 2 it is 3,
// adding 9.
float dist_sq(glm::vec3 c, glm::vec3 lo, glm::vec3 hi) {
    const glm::vec3 d = glm::max(glm::max(lo - c, c - hi), glm::vec3(0.0f));
    return glm::dot(d, d);
}

// Every model of the chunk, merged per (model, submesh); returns the spawned entities and whether
// any model had geometry at all.
std::pair<std::vector<engine::Entity>, bool> build_chunk(engine::World& w, const ClutterChunk& chunk) {
    // The WorldAssets and ClutterGeometry pointers are used below without a check;
    // stream_chunk_clutter returns early when either resource is absent.
    std::vector<engine::Entity> out;
    bool any_geometry = false;
    auto* assets = w.res_mut_untracked<quarnel_assets::WorldAssets>();
    auto* geometry = w.res_mut_untracked<ClutterGeometry>();
    const auto config = w.res<ClutterConfig>() ? *w.res<ClutterConfig>() : ClutterConfig{};
    for (const auto& [path, placements] : chunk.groups) {
        // The model is read only when the cache has no entry for its path, so chunks with the same
        // plant share one load. The local shared pointer keeps the submeshes alive through the
        // loop.
        const ClutterSubmeshes subs = geometry->cache.or_insert_with(path, [&]() -> ClutterSubmeshes {
            if (!assets->chain) return std::make_shared<std::vector<quarnel_m2::models::types::RenderSubmesh>>();
            auto loaded = quarnel_formats::models::load_m2_mesh(*assets->chain, path);
            // A model that cannot be read is cached empty and contributes nothing while it lives.
            if (!loaded) return std::make_shared<std::vector<quarnel_m2::models::types::RenderSubmesh>>();
            return std::make_shared<std::vector<quarnel_m2::models::types::RenderSubmesh>>(std::move(*loaded));
        });
        for (const auto& sub : *subs) {
            // An empty submesh makes no entity and leaves any_geometry alone. If that holds for
            // the whole chunk, the caller marks it built_empty.
            if (sub.positions.empty()) continue;
            any_geometry = true;
            std::vector<glm::vec3> pos, nrm;
            std::vector<glm::vec2> uv;
            std::vector<glm::vec4> col;
            std::vector<uint32_t> idx;
            for (const auto& p : placements) {
                // Each placement appends a full copy of the submesh, so its indices must be
                // shifted by the vertices already there. With 4 vertices per card, the second
                // placement has base 4 and its index 2 becomes 6.
                const auto base = uint32_t(pos.size());
                for (size_t i = 0; i < sub.positions.size(); ++i) {
                    pos.push_back(clutter_vertex(p, sub.positions[i]));
                    // Every vertex takes the normal of the ground under the placement, not one
                    // from the model, so a plant is lit like the terrain it stands on.
                    nrm.push_back(p.normal);
                    // Missing texture coordinates are filled with zero, which keeps all vertex
                    // arrays at the same length.
                    uv.push_back(i < sub.uvs.size() ? glm::vec2(sub.uvs[i][0], sub.uvs[i][1]) : glm::vec2(0));
                    // The shade travels as a vertex colour, so shadowed and lit placements can
                    // share one mesh and one material.
                    col.emplace_back(p.shade, p.shade, p.shade, 1.0f);
                }
                for (uint32_t i : sub.indices)
                    if (i < sub.positions.size()) idx.push_back(i + base);
            }
            engine::Mesh mesh;
            mesh.set_positions(pos);
            mesh.set_normals(nrm);
            mesh.set_uvs(uv);
            mesh.set_colors(col);
            mesh.set_indices(std::move(idx));
            // The transform stays at identity because clutter_vertex has already put the vertices
            // at their world positions.
            const auto e = w.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                                   engine::InheritedVisibility{}, engine::ViewVisibility{});
            if (auto* meshes = w.res_mut_untracked<engine::Assets<engine::Mesh>>())
                w.insert(e, engine::Mesh3d{meshes->add(std::move(mesh))});
            // Alpha-tested, two-sided cards fading out towards the clutter horizon, through the
            // world's one material cache (swept by the art scope, cleared on a map change).
            auto* mats = w.res_mut_untracked<engine::Assets<ModelMaterial>>();
            auto* images = w.res_mut_untracked<engine::Assets<engine::Image>>();
            if (mats && images) {
                // An empty texture name is passed on as no texture at all.
                const auto tex = sub.texture && !sub.texture->empty() ? std::optional<std::string_view>(*sub.texture)
                                                                      : std::nullopt;
                w.insert(e, engine::MeshMaterial3d<ModelMaterial>{assets->model_material(
                                tex, 1, true, config.alpha, config.fade, false, false, sub.wrap_x, sub.wrap_y, *images, *mats)});
            }
            out.push_back(e);
        }
    }
    return {out, any_geometry};
}

}  // namespace

// An unset variable reaches its parser as nullopt, so the parsers decide what stands in for it.
ClutterConfig ClutterConfig::from_env() {
    ClutterConfig c;
    c.density = parse_clutter_density(env_view(quarnel_world::switches::clutter_density.var()));
    c.alpha = parse_clutter_alpha(env_view(quarnel_world::switches::clutter_alpha.var()));
    c.fade = parse_clutter_fade(env_view(quarnel_world::switches::clutter_fade.var()));
    return c;
}

// An x of 16 gives density 1, 32 gives the default 2, and the ends of the range give 0.0625 and
// 16. Nothing is scattered here; rescatter_clutter notices the new value when it next runs.
bool ClutterConfig::set_frill_density(float x) {
    if (std::isnan(x)) return false;  // would turn into a NaN density and re-scatter every frame
    density = std::clamp(x, 1.0f, 256.0f) / 16.0f;
    return true;
}

// Finds where the placement lies on its chunk as fractions u and v, measured from the chunk's
// first vertex towards falling x and y. One chunk side is 533.3333 / 16, about 33.33, so a
// placement 16.67 below the corner in x has u = 0.5, which is shadow row 32 and normal row 4. Data
// that is missing or too short leaves the default shade of 1 or the upward normal.
ShadedPlacement shade_placement(const quarnel_formats::terrain::ChunkMesh& chunk, GroundDoodadPlacement p) {
    ShadedPlacement out{std::move(p)};
    if (chunk.positions.empty()) return out;
    const float cx = chunk.positions[0][0], cy = chunk.positions[0][1];
    const float u = (cx - out.placement.position[0]) / 533.3333f * 16.0f;
    const float v = (cy - out.placement.position[1]) / 533.3333f * 16.0f;
    // The shadow map is read as 64 by 64 bytes. A placement outside the chunk's square keeps full
    // brightness rather than borrowing the shadow of an edge cell.
    if (chunk.shadow && chunk.shadow->size() >= 4096 && u >= 0 && u <= 1 && v >= 0 && v <= 1) {
        // At u = 1 the product is 64, one past the last row, hence the cap at 63.
        const uint32_t row = std::min(uint32_t(64 * u), 63u), col = std::min(uint32_t(64 * v), 63u);
        out.shade = ((*chunk.shadow)[row * 64 + col] & 0x80) ? kShadowedShade : 1.0f;
    }
    if (chunk.normals.size() >= 145) {
        // Normals, unlike shadows, clamp to the nearest edge. fmax also turns a NaN into 0, and
        // values above 1 are caught before the conversion, so row and col stay within 0..8.
        const float uu = std::fmax(u, 0.0f), vv = std::fmax(v, 0.0f);
        const uint32_t row = uu > 1 ? 8 : uint32_t(std::round(8 * uu)), col = vv > 1 ? 8 : uint32_t(std::round(8 * vv));
        // Rows of the grid lie 17 entries apart, so the largest index is 8 * 17 + 8 = 144, which
        // is why at least 145 normals are required.
        const auto& n = chunk.normals[row * 17 + col];
        // Same axis change as to_engine.
        out.normal = {-n[1], n[2], -n[0]};
    }
    return out;
}

// Spawns one ClutterChunk for each chunk that received placements and appends it to out without
// clearing it. No mesh is made here; the caller keeps the entities in order to despawn them later.
void scatter_tile_clutter(engine::World& w, std::span<const quarnel_formats::terrain::ChunkMesh> chunks, uint32_t tx,
                          uint32_t ty, const quarnel_formats::ground_effects::GroundEffectCatalog& catalog, float density,
                          std::vector<engine::Entity>& out) {
    for (const auto& chunk : chunks) {
        auto placements = quarnel_formats::ground_effects::scatter_ground_doodads(chunk, catalog, tx, ty, density);
        if (placements.empty()) continue;
        ClutterChunk c;
        // Maps a model to its place in c.groups, which keeps models in order of first appearance.
        // Placements of models a, b, a give group 0 with two entries and group 1 with one.
        std::map<std::string, size_t> group_of;
        for (auto& p : placements) {
            auto sp = shade_placement(chunk, std::move(p));
            auto [it, fresh] = group_of.try_emplace(sp.placement.model, c.groups.size());
            if (fresh) c.groups.emplace_back(sp.placement.model, std::vector<ShadedPlacement>{});
            c.groups[it->second].second.push_back(std::move(sp));
        }
        // The infinities let the first vertex set both corners. Each vertex is converted before it
        // is compared, because to_engine negates two axes and would swap their minimum and
        // maximum.
        glm::vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
        for (const auto& v : chunk.positions) {
            lo = glm::min(lo, to_engine(v));
            hi = glm::max(hi, to_engine(v));
        }
        // The box was measured from ground vertices alone; the extra height makes room for what
        // stands on them.
        hi.y += 3.0f;
        c.min = lo;
        c.max = hi;
        // The chunk carries no transform or mesh, but its built meshes are its children and inherit
        // their visibility from it: without a visible root above them they would never be drawn.
        out.push_back(w.spawn(std::move(c), engine::Visibility::Inherited, engine::InheritedVisibility{}));
    }
}

// With t = tan(fov / 2), a corner of the view at unit depth is (aspect * t, t, 1), and the result
// is its length. A 90 degree fov with aspect 1 gives sqrt(3), about 1.732. A null pointer and a
// projection that is not perspective both take the constant.
float horizon_factor(const engine::Projection* projection) {
    if (projection)
        if (const auto* p = std::get_if<engine::Perspective>(&projection->p)) {
            const float t = std::tan(p->fov / 2.0f);
            return std::sqrt(1.0f + t * t + (p->aspect * t) * (p->aspect * t));
        }
    return 1.1589417f;
}

// With k = 1.1589417 and fade 70 the radii are about 89.1 and 95.1. The gap between them keeps a
// camera hovering at the edge from building and dropping the same chunk over and over.
std::pair<float, float> clutter_radii(float k, float fade) {
    const float build = k * fade + 8.0f;
    return {build, build + 6.0f};
}

// Scales the vertex, changes it to engine axes, turns it about the vertical axis by rotation in
// radians, then adds the converted position. The order matters, since the turn is written for
// engine axes with y up. A model vertex (0, 0, 1) at scale 2 lands 2 above the position whatever
// the rotation.
glm::vec3 clutter_vertex(const ShadedPlacement& p, const std::array<float, 3>& v) {
    const auto& pl = p.placement;
    const glm::vec3 local = to_engine({v[0] * pl.scale, v[1] * pl.scale, v[2] * pl.scale});
    const float c = std::cos(pl.rotation), s = std::sin(pl.rotation);
    const glm::vec3 turned{c * local.x + s * local.z, local.y, -s * local.x + c * local.z};
    return to_engine(pl.position) + turned;
}

// Works in three steps: sort chunks into those to release and those to build, drop the former,
// then build the nearest of the latter. The query loop only collects entities, so spawning and
// despawning never happen while it is being walked.
void stream_chunk_clutter(engine::World& w) {
    if (!w.res<ClutterGeometry>() || !w.res<quarnel_assets::WorldAssets>()) return;
    std::optional<glm::vec3> eye;
    const engine::Projection* projection = nullptr;
    for (auto [e, g] : w.query<engine::Entity, const engine::GlobalTransform&, engine::With<view::WorldCamera>>()) {
        eye = g.translation();
        projection = w.get<engine::Projection>(e);
        break;
    }
    // Without a world camera there is nothing to measure from, so built chunks stay as they are.
    if (!eye) return;
    const auto config = w.res<ClutterConfig>() ? *w.res<ClutterConfig>() : ClutterConfig{};
    const auto [build, release] = clutter_radii(horizon_factor(projection), config.fade);
    std::vector<std::pair<float, engine::Entity>> candidates;
    std::vector<engine::Entity> released;
    auto& cache = w.res_mut_untracked<ClutterGeometry>()->cache;
    // A chunk that built nothing waits while its models' cache entries still hold no geometry:
    // eight such chunks nearest the camera would otherwise take every build slot of every frame,
    // and no grass beyond them would ever be built. Looking at the entries keeps them alive as a
    // build would; once one is evicted (a map change, the art scope) or holds geometry, the chunk
    // is built again.
    const auto waits = [&](const ClutterChunk& c) {
        if (!c.built_empty) return false;
        for (const auto& g : c.groups) {
            const auto subs = cache.fetch(g.first);
            if (!subs || !*subs) return false;
            for (const auto& sub : **subs)
                if (!sub.positions.empty()) return false;
        }
        return true;
    };
    for (auto [e, c] : w.query<engine::Entity, const ClutterChunk&>()) {
        const float d2 = dist_sq(*eye, c.min, c.max);
        // A chunk between the two radii keeps its present state, built or not. At the default
        // settings one at distance 92 is neither dropped nor started.
        if (!c.built.empty() && d2 > release * release) released.push_back(e);
        else if (c.built.empty() && d2 <= build * build && !waits(c)) candidates.emplace_back(d2, e);
    }
    for (auto e : released) {
        auto* c = w.get_mut<ClutterChunk>(e);
        for (auto b : c->built)
            if (w.alive(b)) w.despawn(b);
        // An empty list is what makes the chunk a candidate again once it is back in range.
        c->built.clear();
    }
    // Compares distances only. Chunks whose boxes contain the eye all have distance 0, and the
    // stable sort leaves them in query order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    uint32_t inside = 0;
    float nearest = std::numeric_limits<float>::infinity();
    const size_t take = std::min<size_t>(candidates.size(), kChunksPerFrame);
    for (size_t i = 0; i < take; ++i) {
        const auto [d2, e] = candidates[i];
        if (!w.alive(e)) continue;
        if (d2 < config.fade * config.fade) {
            ++inside;
            nearest = std::min(nearest, std::sqrt(d2));
        }
        // Works on a copy, since build_chunk spawns entities and inserts components, which may
        // move component storage. For the same reason the chunk is fetched anew afterwards.
        const ClutterChunk chunk = *w.get<ClutterChunk>(e);
        auto [built, any] = build_chunk(w, chunk);
        auto* c = w.get_mut<ClutterChunk>(e);
        c->built_empty = !any;
        c->built = built;
        // Being children, the meshes also go when the chunk is despawned recursively, as
        // rescatter_clutter does.
        for (auto b : built) w.insert(b, engine::ChildOf{e});
    }
    if (inside > 0) {
        // The number of candidates decides the level: 8 or fewer were all handled this frame,
        // while 20 leave 12 waiting, which is reported as a burst.
        if (candidates.size() <= kChunksPerFrame)
            engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "clutter: {} chunk(s) built INSIDE the {:.0f} yd horizon (nearest {:.1f} yd) — grass appeared where "
                         "it could already be seen, and with no build backlog, so the DISTANCE GATE let it through late",
                         inside, config.fade, nearest);
        else
            engine::log::debug(engine::log::Target{"quarnel_world::terrain"}, "clutter: {} chunk(s) built inside the {:.0f} yd horizon (nearest {:.1f} yd) — {} more queued "
                          "behind the {}/frame cap (the expected login/teleport burst)",
                          inside, config.fade, nearest, candidates.size() - kChunksPerFrame, kChunksPerFrame);
    }
}

// The alpha is handed to the material when a chunk is built, so a new value needs new meshes. The
// placements stay, and stream_chunk_clutter, chained next, starts rebuilding in the same frame
// under its usual cap.
void remesh_on_cutout_change(engine::World& w) {
    struct Seen {
        std::optional<float> alpha;
    };
    auto& seen = w.init_resource<Seen>();
    const float alpha = w.res<ClutterConfig>() ? w.res<ClutterConfig>()->alpha : ClutterConfig{}.alpha;
    // Copied before the write below, because seen refers to the very resource being overwritten.
    // The first run finds no earlier value and only records one.
    const auto before = seen.alpha;
    w.res_mut_untracked<Seen>()->alpha = alpha;
    if (!before || *before == alpha) return;
    uint32_t dropped = 0;
    for (auto [c] : w.query<engine::Mut<ClutterChunk>>()) {
        if (c.get().built.empty()) continue;
        for (auto b : c.get().built) {
            if (w.alive(b)) w.despawn(b);
            ++dropped;
        }
        c.edit().built.clear();
    }
    engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "clutter: detailDoodadAlpha {} — dropped {} built mesh(es) to re-cut", std::lround(alpha * 255), dropped);
}

// Compares the density with the one recorded last time and scatters every resident tile afresh
// when it differs. The first run only records.
void rescatter_clutter(engine::World& w) {
    struct Remembered {
        std::optional<float> density;
    };
    auto& r = w.init_resource<Remembered>();
    const auto* config = w.res<ClutterConfig>();
    if (!config) return;
    const auto before = r.density;
    w.res_mut_untracked<Remembered>()->density = config->density;
    const auto* clutter = w.res<GroundClutter>();
    // A NaN counts as different, so it is compared the way the float compares.
    if (!before || !clutter || !clutter->catalog || *before == config->density) return;
    auto* s = w.res_mut_untracked<TerrainStreamer>();
    const auto* adts = w.res<engine::Assets<quarnel_assets::adt::AdtTile>>();
    if (!s || !adts) return;
    uint32_t n = 0;
    for (auto& [k, t] : s->tiles) {
        const auto* adt = adts->get(t.adt);
        // A tile with no root or whose asset is not loaded is skipped and its clutter list left
        // untouched.
        if (!t.root || !adt) continue;
        // The recursive despawn takes the built meshes along with their chunk. The replacements
        // start with nothing built, so the streaming pass picks them up again by distance.
        for (auto e : t.clutter)
            if (w.alive(e)) engine::despawn_recursive(w, e);
        t.clutter.clear();
        scatter_tile_clutter(w, adt->chunks, uint32_t(k.first), uint32_t(k.second), *clutter->catalog, config->density,
                             t.clutter);
        ++n;
    }
    if (n) engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "clutter: world detail x{} — re-scattered {} tiles", config->density, n);
}

namespace {
// Loads the ground-effect catalog once the world's assets are open; without it there is no
// ground clutter.
void setup_clutter(engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets, engine::Commands& cmds) {
    if (!assets || !(*assets)->chain) return;
    // Created before the catalog is loaded, so the cache exists even when the catalog turns out to
    // be unavailable.
    cmds.init_resource<ClutterGeometry>();
    auto catalog = quarnel_formats::ground_effects::load_ground_effect_catalog(*(*assets)->chain, 1);
    if (!catalog) {
        engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "ground-effect catalog unavailable, no ground clutter: {}",
                     catalog.error().to_string());
        return;
    }
    engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "ground-effect catalog: {} effects", catalog->effects.size());
    cmds.insert_resource(GroundClutter{
        std::make_shared<const quarnel_formats::ground_effects::GroundEffectCatalog>(std::move(*catalog))});
}

// A map change drops the cached clutter meshes.
void evict_clutter_geometry(engine::MessageReader<MapChange> changes, engine::Option<engine::ResMut<ClutterGeometry>> g) {
    if (changes.read().empty()) return;
    // Only the source geometry goes; meshes already built are untouched. Chunks waiting on empty
    // entries become eligible again, because their entries are gone.
    if (g) g->cache.clear();
}

// Keeps the clutter mesh cache to the places in scope; reads and trims without a change mark.
void scope_clutter_geometry(engine::Option<engine::ResMut<ClutterGeometry>> g, engine::Option<engine::Res<ArtScopeState>> state,
                            engine::Option<engine::ResMut<ArtCensus>> census) {
    if (g && state && census)
        apply_art_scope(**state, (*census).bypass_change_detection(), (*g).bypass_change_detection().cache, 5);
}
}  // namespace

void ClutterPlugin::build(engine::App& app) {
    // A configuration inserted before the plug-in is kept, and the environment is then not
    // consulted.
    if (!app.world().has_resource<ClutterConfig>()) app.world().insert_resource(ClutterConfig::from_env());
    app.add_message<MapChange>();
    app.add_systems(engine::Startup,
                    engine::system<&setup_clutter>().after(quarnel_assets::AssetSet));
    // The order matters: dropping meshes first lets the streaming pass refill them in the same
    // frame, and the cache is cleared or trimmed only after that pass has finished with it.
    app.add_systems(engine::Update,
                    engine::group(
                                      engine::system<&remesh_on_cutout_change>(),
                                      engine::system<&stream_chunk_clutter>(),
                                      engine::system<&evict_clutter_geometry>(),
                                      engine::system<&scope_clutter_geometry>()
                                  )
                        .chain());
}

}  // namespace quarnel_world::terrain
