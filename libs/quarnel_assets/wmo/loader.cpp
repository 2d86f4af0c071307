#include <fmt/format.h>

#include <new>

#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_bytes/budget.hpp"
#include "quarnel_formats/models/wmo/group.hpp"
#include "quarnel_formats/models/wmo/group_floors.hpp"

namespace quarnel_assets::wmo {

namespace {

namespace group = quarnel_formats::models::wmo::group;
namespace collision = quarnel_formats::models::collision;

// Complete index triples whose three indices name vertices; the others are skipped.
std::vector<Triangle> triangles_of(const std::vector<std::array<float, 3>>& v, const std::vector<uint32_t>& idx) {
    std::vector<Triangle> out;
    out.reserve(idx.size() / 3);
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
        if (a < v.size() && b < v.size() && c < v.size()) out.push_back({v[a], v[b], v[c]});
    }
    return out;
}

// Appends a group's faces to a merged mesh, its indices shifted past the vertices already there;
// out-of-range triples are left out here too, so the merged mesh never indexes past its vertices.
void merge_into(collision::CollisionMesh& mesh, const std::vector<std::array<float, 3>>& v, const std::vector<uint32_t>& idx) {
    const uint32_t base = uint32_t(mesh.vertices.size());
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
        if (a < v.size() && b < v.size() && c < v.size()) mesh.indices.insert(mesh.indices.end(), {a + base, b + base, c + base});
    }
    mesh.vertices.insert(mesh.vertices.end(), v.begin(), v.end());
}

}  // namespace

std::string stem_of(std::string_view asset_path) {
    std::string s(asset_path);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (const size_t scheme = s.find("://"); scheme != std::string::npos) s.erase(0, scheme + 3);
    if (s.ends_with(".wmo")) s.resize(s.size() - 4);
    return s;
}

std::string group_path(std::string_view stem, uint32_t group) { return fmt::format("mpq://{}_{:03}.wmo", stem, group); }

namespace {

// Each group handed to the readers is charged its bytes and the 32 bytes of its group info, so that
// a tiny group named many times is bounded too; the root holds a group info for every group it
// describes, so a building of distinct groups always has the bytes to pay for all of them.
constexpr uint64_t kGroupInfoBytes = 32;
constexpr uint64_t kMaxGroups = 65536;

engine::Result<WmoModel> load_parts(std::span<const uint8_t> root_bytes, std::string_view path, const GroupReader& read,
                                    const TextureLoader& texture, quarnel_bytes::LoadBudget& budget) {
    auto parsed = root::parse_wmo_root(root_bytes);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    const auto* chunks = parsed->chunks();
    // Group numbers are 16-bit throughout the asset (submesh_groups, the doodad owners and groups),
    // so a header claiming more groups than they can name (a hostile one may claim billions) is
    // held to that many; groups past the root's group infos keep the unbounded box.
    const uint32_t n = uint32_t(std::min<uint64_t>(chunks ? chunks->group_count : 0, kMaxGroups));
    const std::string stem = stem_of(path);

    WmoModel out;
    out.groups.resize(n);
    for (uint32_t i = 0; i < n && i < parsed->group_infos.size(); ++i) {
        out.groups[i].bounds_min = parsed->group_infos[i].bounds_min;
        out.groups[i].bounds_max = parsed->group_infos[i].bounds_max;
    }
    out.group_lights.resize(n);
    out.liquids.resize(n);
    out.footprints.resize(n);
    out.collision_tris.resize(n);
    out.camera_only_tris.resize(n);
    std::vector<std::vector<uint16_t>> doodad_refs(n);
    collision::CollisionMesh merged, camera;

    // Group bytes handed to the group readers. Every group of a hostile building may name the same
    // stored file; the readers then go over no more group bytes than the load has read in all, and
    // a group past that is left out like a missing one. A real building, whose groups are distinct
    // files each described by a group info of the root, never comes near it.
    uint64_t handed = 0;
    for (uint32_t i = 0; i < n; ++i) {
        auto bytes = read(group_path(stem, i));
        if (!bytes) continue;
        budget.add_input(*bytes);
        handed += bytes->size() + kGroupInfoBytes;
        if (handed > budget.input_bytes()) continue;
        if (auto h = group::wmo_group_header(*bytes)) {
            auto& g = out.groups[i];
            g.flags = h->flags;
            g.group_id = h->group_id;
            g.fog_ids = h->fog_ids;
            g.liquid_type = h->group_liquid;
            g.portal_start = h->portal_start;
            g.portal_count = h->portal_count;
        }
        std::vector<std::array<float, 3>> v;
        std::vector<uint32_t> idx;
        collision::accumulate_wmo_group_collision(*bytes, v, idx);
        out.collision_tris[i] = triangles_of(v, idx);
        merge_into(merged, v, idx);

        std::vector<std::array<float, 3>> cv;
        std::vector<uint32_t> ci;
        collision::accumulate_wmo_group_camera_collision(*bytes, cv, ci);
        merge_into(camera, cv, ci);

        std::vector<std::array<float, 3>> ov;
        std::vector<uint32_t> oi;
        collision::accumulate_wmo_group_camera_only_collision(*bytes, ov, oi);
        out.camera_only_tris[i] = triangles_of(ov, oi);

        auto subs = group::wmo_group_submeshes(*bytes, *parsed);
        if (!subs) return std::unexpected(std::move(subs.error()));
        doodad_refs[i] = group::wmo_group_doodad_refs(*bytes);
        out.group_lights[i] = group::wmo_group_light_refs(*bytes);
        out.footprints[i] = group::wmo_group_footprint_tris(*bytes);
        out.liquids[i] = group::wmo_group_liquid_mesh(*bytes);
        if (out.liquids[i] && !liquid_is_consistent(*out.liquids[i])) out.liquids[i].reset();
        for (auto& s : *subs) {
            model::ModelSubmesh m;
            if (s.texture) m.texture = texture("mpq://" + archive_path(*s.texture));
            m.flags = model::render_flags_of(s);
            m.submesh = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>(std::move(s));
            out.submeshes.push_back(std::move(m));
            out.submesh_groups.push_back(uint16_t(i));
        }
    }

    const size_t doodads = parsed->doodads.size();
    out.doodad_owner = modr_owners(doodads, doodad_refs);
    out.doodad_groups = modr_refs(doodads, doodad_refs);
    out.doodad_bases =
        resolve_doodad_bases(parsed->doodads, out.doodad_owner, out.doodad_groups, parsed->group_infos, out.group_lights);
    if (!merged.indices.empty()) out.collision = std::move(merged);
    if (!camera.indices.empty()) out.camera_collision = std::move(camera);
    resolve_shared_liquid_cells(out.liquids);
    std::tie(out.collision_bounds, out.bounds) = collision_tri_bounds(out.collision_tris);
    out.footprint_bounds = footprint_tri_bounds(out.footprints);
    out.collision_grids = collision_tri_grids(out.collision_tris);
    out.footprint_grids = footprint_tri_grids(out.footprints);
    out.wmo_id = root::wmo_root_id(root_bytes);
    out.portal_vertices = std::move(parsed->portals.vertices);
    out.portals = std::move(parsed->portals.infos);
    out.portal_refs = std::move(parsed->portals.refs);
    out.fogs = std::move(parsed->fogs);
    out.lights = quarnel_m2::models::records::parse_wmo_lights(root_bytes);
    out.material_ground_types = parsed->material_ground_types();
    out.material_colors = parsed->material_diff_colors();
    out.doodads = std::move(parsed->doodads);
    out.doodad_sets = std::move(parsed->doodad_sets);
    out.group_infos = std::move(parsed->group_infos);
    out.skybox = std::move(parsed->skybox);
    return out;
}

}  // namespace

engine::Result<WmoModel> load_wmo_model(std::span<const uint8_t> root_bytes, std::string_view path,
                                        const GroupReader& read, const TextureLoader& texture) {
    try {
        // One budget for the building and all its groups, growing with the distinct bytes read.
        quarnel_bytes::LoadBudget budget;
        budget.add_input(root_bytes);
        return load_parts(root_bytes, path, read, texture, budget);
    } catch (const std::bad_alloc&) {
        return engine::failf("loading WMO {}: out of memory", path);
    }
}

engine::Result<WmoModel> WmoModelLoader::load(std::vector<uint8_t> bytes, const std::monostate&, engine::LoadContext& ctx) {
    return load_wmo_model(
        bytes, ctx.path(),
        [&ctx](std::string_view url) -> std::optional<std::vector<uint8_t>> {
            auto r = ctx.read(url);
            if (!r) return std::nullopt;
            return std::move(*r);
        },
        [&ctx](std::string_view url) { return ctx.load<engine::Image>(url); });
}

}  // namespace quarnel_assets::wmo
