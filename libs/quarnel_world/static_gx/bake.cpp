/*
 * Merges the items of dirty grid, WMO and prop cells into one mesh and one draw record per cell.
 * flush_static_gx advances the frame counter, then flush_kind walks each cell map, waits for a
 * cell to settle, sorts its items, bakes them and publishes the record. Sorting has to come before
 * the bake, because the vertex words and the fader index lists refer to the sorted order. A
 * re-bake replaces the record as a whole, so a holder of the previous one keeps a consistent
 * snapshot.
 */
#include "quarnel_world/static_gx/bake.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "quarnel_world/static_gx/log.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::static_gx {

namespace {

// Starts inverted, with lo at the largest double and hi at the lowest, so the first point added
// sets both corners. Until then lo.x exceeds hi.x, which is what empty() tests.
struct Box {
    glm::dvec3 lo{std::numeric_limits<double>::max()};
    glm::dvec3 hi{std::numeric_limits<double>::lowest()};
    void add(const glm::dvec3& p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bool empty() const { return lo.x > hi.x; }
    // Subtracts the origin in double precision before narrowing to float, so a small box far from
    // the world origin keeps its detail.
    engine::Aabb relative(const glm::dvec3& origin) const {
        if (empty()) return {};
        const glm::dvec3 a = lo - origin, b = hi - origin;
        return {glm::vec3((a + b) * 0.5), glm::vec3((b - a) * 0.5)};
    }
};

std::optional<uint16_t> group_key(const GxItem& i) {
    if (i.wmo) return i.wmo->group;
    if (i.prop) return i.prop->region;
    return std::nullopt;
}

// A colour list of the wrong length counts as absent. The flag word and the bake both ask here, so
// WORD_HAS_VC and the colour stream agree.
bool has_colours(const RenderSubmesh& g) { return !g.colors.empty() && g.colors.size() == g.positions.size(); }

}  // namespace

// The low 16 bits hold the item index and the flags start at bit 16, so item 5 with wrap_x and a
// texture gives 0x210005. An index above 65535 would be cut to its low bits.
uint32_t item_word(const GxItem& i, uint32_t index) {
    uint32_t w = index & 0xFFFFu;
    if (i.wrap_x) w |= WORD_WRAP_X;
    if (i.wrap_y) w |= WORD_WRAP_Y;
    if (i.unlit) w |= WORD_UNLIT;
    if (i.fog_off) w |= WORD_FOG_OFF;
    if (i.shade_lit) w |= WORD_SHADE_LIT;
    if (i.texture) w |= WORD_TEXTURED;
    if (i.wmo) w |= WORD_WMO;
    if ((i.wmo && i.wmo->interior) || (i.prop && i.prop->interior)) w |= WORD_INTERIOR;
    if (i.wmo && i.wmo->batch_class == 1) w |= WORD_CLASS_INT;
    if (i.wmo && i.wmo->batch_class == 2) w |= WORD_CLASS_TRANS;
    if (i.wmo && i.wmo->window) w |= WORD_WINDOW;
    if (i.geometry && has_colours(*i.geometry)) w |= WORD_HAS_VC;
    if (i.matte) w |= WORD_MATTE;
    return w;
}

void sort_items(std::vector<GxItem>& items, CellKind kind) {
    auto third = [kind](const GxItem& i) -> uint32_t {
        if (kind == CellKind::Wmo) return i.wmo ? i.wmo->group : 0;
        if (kind == CellKind::Prop) return i.prop ? i.prop->region : 0;
        return 0;
    };
    std::stable_sort(items.begin(), items.end(), [&](const GxItem& a, const GxItem& b) {
        // Gives 0 for plain, 1 for two-sided, 2 for cutout and 3 for both, so cutout items follow
        // all the others.
        const int pa = a.cutout * 2 + a.two_sided, pb = b.cutout * 2 + b.two_sided;
        if (pa != pb) return pa < pb;
        if (a.texture != b.texture) return a.texture < b.texture;  // none orders first
        return third(a) < third(b);
    });
}

GxBakedMesh bake_cell(GxCellDraw& out, std::span<const GxItem> items) {
    out = GxCellDraw{};
    GxBakedMesh mesh;
    std::vector<glm::dvec3> world;
    Box all;
    std::vector<std::pair<uint16_t, Box>> groups;
    // Items past the limit get no vertices and no draw record, so out.items can be shorter than
    // the cell's list.
    const size_t n = std::min(items.size(), kMaxCellItems);
    for (size_t idx = 0; idx < n; ++idx) {
        const GxItem& it = items[idx];
        const RenderSubmesh& g = *it.geometry;
        const uint32_t word = item_word(it, uint32_t(idx));
        const auto key = group_key(it);
        Box* gbox = nullptr;
        if (key) {
            auto f = std::find_if(groups.begin(), groups.end(), [&](auto& e) { return e.first == *key; });
            if (f == groups.end()) {
                groups.push_back({*key, Box{}});
                f = groups.end() - 1;
            }
            gbox = &f->second;
        }
        const glm::dquat rot(it.transform.rotation);
        const glm::dvec3 trans(it.transform.translation), sc(it.transform.scale);
        const uint32_t base = uint32_t(world.size());
        const bool normals = g.normals.size() == g.positions.size();
        const bool colours = has_colours(g);
        for (size_t v = 0; v < g.positions.size(); ++v) {
            const auto& p = g.positions[v];
            // Axes are swapped before scaling, so the scale applies to engine axes. Doubles keep
            // the world position precise until the origin is subtracted.
            const glm::dvec3 l{-double(p[1]) * sc.x, double(p[2]) * sc.y, -double(p[0]) * sc.z};
            const glm::dvec3 wp = rot * l + trans;
            world.push_back(wp);
            all.add(wp);
            if (gbox) gbox->add(wp);
            if (normals) {
                const auto& nn = g.normals[v];
                // Normals are rotated but not scaled. A zero or non-finite length yields a zero
                // normal instead of a division that would spread NaN.
                const glm::vec3 r = it.transform.rotation * glm::vec3(-nn[1], nn[2], -nn[0]);
                const float len = glm::length(r);
                mesh.normals.push_back((len > 0.0f && std::isfinite(len)) ? r / len : glm::vec3(0.0f));
            } else {
                mesh.normals.push_back({0, 1, 0});
            }
            mesh.uvs.push_back(v < g.uvs.size() ? glm::vec2(g.uvs[v][0], g.uvs[v][1]) : glm::vec2(0.0f));
            mesh.colors.push_back(colours ? glm::vec4(g.colors[v][0], g.colors[v][1], g.colors[v][2], g.colors[v][3])
                                          : glm::vec4(1.0f));
            mesh.words.push_back(word);
        }
        const uint32_t istart = uint32_t(mesh.indices.size());
        const size_t count = g.positions.size();
        // An index past the item's own vertices would draw another item's triangle; an item without
        // vertices draws none (its first vertex would be past the cell's last).
        if (count != 0)
            for (uint32_t i : g.indices) mesh.indices.push_back(i < count ? base + i : base);
        // Index and vertex ranges are half-open. An item with no vertices still gets a record with
        // empty ranges, which keeps out.items[i] aligned with items[i] for the anchors below and
        // for the item mask.
        GxItemDraw d;
        d.group = key;
        d.texture = it.texture;
        d.index_start = istart;
        d.index_end = uint32_t(mesh.indices.size());
        d.vertex_start = base;
        d.vertex_end = uint32_t(world.size());
        d.batch_order = it.wmo ? it.wmo->batch_order : 0;
        d.probe_slot = (it.prop && it.prop->interior) ? it.prop->probe_slot : 0;
        d.cutout = it.cutout;
        d.two_sided = it.two_sided;
        d.sidn = it.wmo ? it.wmo->sidn : std::array<uint8_t, 3>{0, 0, 0};
        out.items.push_back(d);
    }
    const glm::dvec3 centre = all.empty() ? glm::dvec3(0.0) : (all.lo + all.hi) * 0.5;
    out.origin = glm::vec3(centre);
    // Reads back the rounded float origin. Subtracting the exact centre instead would shift each
    // vertex by the rounding error once the stored origin is added again.
    const glm::dvec3 origin(out.origin);
    mesh.positions.reserve(world.size());
    for (const auto& wp : world) mesh.positions.push_back(glm::vec3(wp - origin));
    mesh.anchors.reserve(world.size());
    for (size_t i = 0; i < out.items.size(); ++i) {
        const glm::vec3 anchor(glm::dvec3(items[i].transform.translation) - origin);
        mesh.anchors.insert(mesh.anchors.end(), out.items[i].vertex_end - out.items[i].vertex_start, anchor);
    }
    out.bounds = all.relative(origin);
    for (auto& [k, b] : groups) out.groups.push_back({k, b.relative(origin)});
    // One bit per item, rounded up to whole 64-bit words: 64 items need one word, 65 need two. All
    // bits start clear, so nothing is masked.
    out.item_mask.assign((out.items.size() + 63) / 64, 0);
    return mesh;
}

engine::Mesh render_mesh(GxBakedMesh&& baked) {
    engine::Mesh m;
    m.keep_cpu = false;
    m.set_positions(baked.positions);
    m.set_normals(baked.normals);
    m.set_uvs(baked.uvs);
    m.set_colors(baked.colors);
    m.set(GX_WORD, engine::attribute_bytes(baked.words));
    m.set(GX_ANCHOR, engine::attribute_bytes(baked.anchors));
    m.set_indices(std::move(baked.indices));
    return m;
}

namespace {

// Logs once the counts have held still for 60 frames, or when 600 frames have passed since the
// last line, so steadily changing counts still get reported. A change in accepted alone writes no
// line.
void census_declines(StaticGx& gx, uint32_t now) {
    if (gx.declines == gx.census_logged) return;
    if (gx.declines != gx.census_seen) {
        gx.census_seen = gx.declines;
        gx.census_changed_at = now;
    }
    if (now - gx.census_changed_at > 59 || now - gx.census_logged_at >= 600) {
        gx.census_logged_at = now;
        const auto& d = gx.declines;
        engine::log::info(kLog,
                          "static-gx: {} batch(es) accepted; declined — env-map {}, depth-flag {}, shade-family {}, "
                          "prop-fader {} (batches), prop-no-instance {} (props)",
                          gx.accepted, d[0], d[1], d[2], d[3], d[4]);
        gx.census_logged = gx.declines;
    }
}

template <class Map, class Draws, class Name>
void flush_kind(Map& cells, Draws& draws, CellKind kind, uint32_t now, bool all, engine::Assets<engine::Mesh>* meshes,
                Name&& name) {
    for (auto& [key, cell] : cells) {
        const bool drawn = draws.contains(key);
        // An undrawn cell is baked after 15 quiet frames so it appears soon; a drawn one waits
        // 120, as its old bake stays on view meanwhile. A cell that keeps changing is baked 600
        // frames after it became dirty.
        const uint32_t quiet = drawn ? kQuietDrawn : kQuietFirst;
        if (!cell.dirty) continue;
        if (!(all || now - cell.last_change >= quiet || now - cell.dirty_since >= kDirtyCap)) continue;
        cell.dirty = false;
        if (cell.items.empty()) {
            draws.erase(key);
            continue;
        }
        sort_items(cell.items, kind);
        // Sorting has moved the items, so each fader's index list is rebuilt from the new order.
        // Items past kMaxCellItems are not baked and get no index.
        if (!cell.faders.empty()) {
            for (auto& [uid, f] : cell.faders) f.item_indices.clear();
            for (size_t i = 0; i < cell.items.size() && i < kMaxCellItems; ++i) {
                const auto& uid = cell.items[i].fader_uid;
                if (!uid) continue;
                if (auto f = cell.faders.find(*uid); f != cell.faders.end()) f->second.item_indices.push_back(uint16_t(i));
            }
            // The new record starts with a clear mask, so the next fade pass has to write the
            // hidden faders' bits again even if no class has changed.
            cell.reevaluate = true;
        }
        auto draw = std::make_shared<GxCellDraw>();
        GxBakedMesh baked = bake_cell(*draw, cell.items);
        // A mesh without vertices could not be uploaded; the record then draws nothing.
        if (meshes && !baked.positions.empty()) draw->mesh = meshes->add(render_mesh(std::move(baked)));
        const uint32_t verts = draw->items.empty() ? 0 : draw->items.back().vertex_end;
        name(key, cell, *draw, verts);
        if (kind == CellKind::Prop) draw->referrer_sets = cell.referrer_sets;
        draws[key] = std::move(draw);
    }
}

}  // namespace

void flush_static_gx(StaticGx& gx, engine::Assets<engine::Mesh>* meshes) {
    auto guard = gx_perf_guard(0);
    const uint32_t now = ++gx.frame;
    census_declines(gx, now);
    // Read and cleared once, so one request forces all three kinds this frame.
    const bool all = std::exchange(gx.flush_all, false);
    flush_kind(gx.cells, gx.grid_draws, CellKind::Grid, now, all, meshes, [](const CellKey& k, GxCell& c, GxCellDraw&, uint32_t v) {
        engine::log::debug(kLog, "static-gx: cell ({},{}) baked — {} item(s), {} vert(s)", k.first, k.second,
                           c.items.size(), v);
    });
    flush_kind(gx.wmo_cells, gx.wmo_draws, CellKind::Wmo, now, all, meshes, [](engine::Entity e, GxCell& c, GxCellDraw& d, uint32_t v) {
        engine::log::debug(kLog, "static-gx: wmo {} baked — {} item(s), {} group(s), {} vert(s)",
                           wmo_portal::entity_text(e), c.items.size(), d.groups.size(), v);
    });
    flush_kind(gx.prop_cells, gx.prop_draws, CellKind::Prop, now, all, meshes, [](engine::Entity e, GxCell& c, GxCellDraw&, uint32_t v) {
        engine::log::debug(kLog, "static-gx: props {} baked — {} item(s), {} set(s), {} vert(s)",
                           wmo_portal::entity_text(e), c.items.size(), c.referrer_sets.size(), v);
    });
}

}  // namespace quarnel_world::static_gx
