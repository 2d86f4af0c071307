/*
 * Models liquid surfaces as grids in game coordinates (z up) and decides which liquid the camera's
 * eye is in. A mesh is turned into a footprint with bounds, wet cells and a basis for finding the
 * cell under a point. A claim says whether the viewer is outdoors, inside a building instance or
 * unknown, and filters which surfaces count. Each frame the detection system builds the claim,
 * probes the lowest point of the near plane against the surfaces at the eye's XY, and stores the
 * verdict and depth in two shared resources. The text dumps use the same filter and height
 * queries, so they show what the verdict worked from.
 */
#include "quarnel_world/liquid/query.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdio>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::liquid {

bool is_water(LiquidKind k) { return k == LiquidKind::Still || k == LiquidKind::Rapids || k == LiquidKind::Ocean; }

// Ocean keeps a verdict of its own, while Still and Rapids both fall to the default and become
// Water.
Submersion submersion_of(LiquidKind k) {
    switch (k) {
        case LiquidKind::Ocean: return Submersion::Ocean;
        case LiquidKind::Magma: return Submersion::Magma;
        case LiquidKind::Slime: return Submersion::Slime;
        default: return Submersion::Water;
    }
}

const char* kind_name(LiquidKind k) {
    switch (k) {
        case LiquidKind::Still: return "Still";
        case LiquidKind::Rapids: return "Rapids";
        case LiquidKind::Ocean: return "Ocean";
        case LiquidKind::Magma: return "Magma";
        case LiquidKind::Slime: return "Slime";
    }
    return "Still";
}

const char* submersion_name(Submersion s) {
    switch (s) {
        case Submersion::Dry: return "Dry";
        case Submersion::Water: return "Water";
        case Submersion::Ocean: return "Ocean";
        case Submersion::Magma: return "Magma";
        case Submersion::Slime: return "Slime";
    }
    return "Dry";
}

// ---- grids ----

std::optional<WetCell> LiquidGrid::wet_cell_at(float x, float y) const {
    if (width == 0 || height == 0 || !has_basis) return std::nullopt;
    const float dx = x - origin.x, dy = y - origin.y;
    // Solves offset = u * col_step + v * row_step by Cramer's rule, so the grid may be rotated or
    // mirrored. With col_step (0, -4), row_step (-4, 0) and offset (-6, -2), the determinant is
    // -16, u is 0.5 and v is 1.5: column 0, row 1, halfway across both ways.
    const float u = (dx * row_step.y - dy * row_step.x) * inv_det;
    const float v = (col_step.x * dy - col_step.y * dx) * inv_det;
    // Written as "inside" so that a NaN coordinate falls out here, before any conversion.
    if (!(u >= -0.001f && u <= float(width - 1) + 0.001f && v >= -0.001f && v <= float(height - 1) + 0.001f))
        return std::nullopt;
    // There is one cell fewer than vertices along each axis, so a point on the far edge belongs to
    // the last cell. At width 9, u = 8 is clamped to column 7 and its fraction becomes 1. A u of
    // -0.0005, let in by the tolerance, gives column 0 and fraction 0.
    const uint32_t col = uint32_t(std::clamp(std::floor(u), 0.0f, float(width - 2)));
    const uint32_t row = uint32_t(std::clamp(std::floor(v), 0.0f, float(height - 2)));
    const size_t cell = size_t(col) + size_t(width - 1) * row;
    if (cell >= wet.size() || !wet[cell]) return std::nullopt;
    return WetCell{col, row, std::clamp(u - float(col), 0.0f, 1.0f), std::clamp(v - float(row), 0.0f, 1.0f)};
}

namespace {

// Calls f with the corners of each wet cell in the order (c, r), (c+1, r), (c, r+1), (c+1, r+1).
// Cells are indexed by width - 1 but vertices by width: at width 9, cell 10 is column 2, row 1,
// with corners 11, 12, 20 and 21.
template <class F>
void visit_wet_corners(const LiquidGrid& g, F f) {
    // A width of 1 would make the cell row length 0 and the modulo below undefined.
    if (g.width < 2) return;
    const uint32_t cw = g.width - 1;
    for (size_t i = 0; i < g.wet.size(); ++i) {
        if (!g.wet[i]) continue;
        const size_t c = i % cw, r = i / cw;
        const size_t a = c + size_t(g.width) * r;
        f(g.vertices[a], g.vertices[a + 1], g.vertices[a + g.width], g.vertices[a + g.width + 1]);
    }
}

}  // namespace

std::pair<float, float> LiquidGrid::wet_z_range() const {
    if (width == 0) return {top_z, top_z};
    float lowest = kFloatMax;
    visit_wet_corners(*this, [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        for (const glm::vec3& p : {a, b, c, d})
            if (p.z < lowest) lowest = p.z;
    });
    // With no wet cell, lowest is still the float maximum, and the min brings it down to top_z so
    // the range never comes out inverted.
    return {std::min(lowest, top_z), top_z};
}

WaterChunkInfo WaterChunkInfo::make(std::optional<WmoPool> pool, LiquidKind kind, uint32_t width, uint32_t height,
                                    std::vector<glm::vec3> vertices, std::vector<bool> wet) {
    WaterChunkInfo info;
    info.pool = pool;
    info.kind = kind;
    // On a size mismatch the result keeps its pool and kind but has an empty grid, so later index
    // arithmetic never meets arrays of the wrong length. The products are taken in 64 bits because
    // a 32-bit one could wrap and match by accident.
    if (width < 2 || height < 2 || vertices.size() != uint64_t(width) * height ||
        wet.size() != uint64_t(width - 1) * (height - 1))
        return info;
    LiquidGrid& g = info.grid;
    g.vertices = std::move(vertices);
    g.wet = std::move(wet);
    g.width = width;
    g.height = height;
    // A NaN coordinate never wins a comparison, so it never replaces a running value.
    visit_wet_corners(g, [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        for (const glm::vec3& p : {a, b, c, d}) {
            if (p.x < info.min_x) info.min_x = p.x;
            if (p.x > info.max_x) info.max_x = p.x;
            if (p.y < info.min_y) info.min_y = p.y;
            if (p.y > info.max_y) info.max_y = p.y;
            if (p.z > g.top_z) g.top_z = p.z;
        }
    });
    const glm::vec3& v0 = g.vertices[0];
    g.origin = glm::vec2(v0);
    // Each step is the whole edge divided by its number of cells, which assumes evenly spaced
    // vertices. The lookup maps points through this basis and doesn't search the vertices.
    g.col_step = (glm::vec2(g.vertices[width - 1]) - g.origin) / float(width - 1);
    g.row_step = (glm::vec2(g.vertices[size_t(height - 1) * width]) - g.origin) / float(height - 1);
    const float det = g.col_step.x * g.row_step.y - g.row_step.x * g.col_step.y;
    // A sheet that collapses to a line in XY has a determinant near 0 and no usable inverse. A NaN
    // determinant fails the comparison too, so inv_det may hold infinity or NaN but is not used
    // unless has_basis is set.
    g.has_basis = std::fabs(det) > 1e-9f;
    g.inv_det = 1.0f / det;
    return info;
}

std::optional<float> WaterChunkInfo::surface_z_at(float x, float y) const {
    // A cheap rectangle test before the cell lookup; written so that a NaN coordinate gives no
    // surface.
    if (!(min_x <= x && x <= max_x && min_y <= y && y <= max_y)) return std::nullopt;
    if (auto cell = grid.wet_cell_at(x, y)) {
        const size_t a = cell->col + size_t(grid.width) * cell->row;
        const float z00 = grid.vertices[a].z, z10 = grid.vertices[a + 1].z;
        const float z01 = grid.vertices[a + grid.width].z, z11 = grid.vertices[a + grid.width + 1].z;
        // Bilinear height: along the columns on both rows, then between the rows. Corners z00 10,
        // z10 12, z01 14, z11 16 with fu 0.5 and fv 0.25 give lo 11, hi 15 and a height of 12.
        const float lo = z00 + cell->fu * (z10 - z00), hi = z01 + cell->fu * (z11 - z01);
        return lo + cell->fv * (hi - lo);
    }
    // A degenerate grid answers its top over its whole rectangle.
    if (!grid.has_basis) return grid.top_z;
    // Inside the rectangle but over a dry cell, such as a hole in the sheet, there is no surface.
    return std::nullopt;
}

void WaterChunkInfo::for_each_wet_cell(const std::function<void(glm::vec3, glm::vec3, glm::vec3, glm::vec3)>& f) const {
    visit_wet_corners(grid, f);
}

// Applies an engine transform to a game-space point. Engine axes are y up, so the point is first
// mapped to (-y, z, -x), then scaled, rotated and moved, and mapped back. With an identity
// transform (1, 2, 3) becomes (-2, 3, -1) and returns as (1, 2, 3).
glm::vec3 world_game(const engine::Transform& t, glm::vec3 p) {
    const glm::vec3 e(-p.y, p.z, -p.x);
    const glm::vec3 w = t.translation + t.rotation * (t.scale * e);
    return {-w.z, -w.x, w.y};
}

WaterChunkInfo wet_footprint(const LiquidMesh& mesh, const engine::Transform& t, std::optional<WmoPool> pool) {
    std::vector<glm::vec3> verts;
    verts.reserve(mesh.positions.size());
    for (const auto& p : mesh.positions) verts.push_back(world_game(t, {p[0], p[1], p[2]}));
    std::vector<bool> wet(mesh.cells.size());
    for (size_t i = 0; i < mesh.cells.size(); ++i) wet[i] = mesh.cells[i] != 0;
    return WaterChunkInfo::make(pool, mesh.kind, mesh.width, mesh.height, std::move(verts), std::move(wet));
}

WmoPool WmoPool::make(WmoRoom room, const engine::Transform& t, std::optional<std::pair<glm::vec3, glm::vec3>> box) {
    // Without a usable box the floor stays at minus infinity, so the floor test in counts_for
    // turns away no real probe height.
    WmoPool pool{room, -std::numeric_limits<float>::infinity()};
    if (!box) return pool;
    float lowest = std::numeric_limits<float>::infinity();
    bool any = false;
    // All eight corners are transformed because a rotation can make any of them the lowest. The
    // bits of k pick the maximum per axis: k = 5 takes the maximum x and z and the minimum y.
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 c((k & 1) ? box->second.x : box->first.x, (k & 2) ? box->second.y : box->first.y,
                          (k & 4) ? box->second.z : box->first.z);
        const glm::vec3 e = t.translation + t.rotation * (t.scale * glm::vec3(-c.y, c.z, -c.x));
        if (std::isnan(e.y)) continue;
        any = true;
        lowest = std::min(lowest, e.y);
    }
    // If every corner was NaN, lowest is still plus infinity; storing that would rule the pool out
    // at all finite heights.
    if (any) pool.floor_z = lowest;
    return pool;
}

// ---- claims ----

std::string LiquidClaim::debug() const {
    switch (kind) {
        case Kind::Outdoors: return "Outdoors";
        case Kind::Unknown: return "Unknown";
        case Kind::Inside:
            return fmt::format("Inside {{ room: WmoRoom {{ instance: {}v{}, group: {} }}, flooded: {} }}", room.instance.index,
                               room.instance.gen, room.group, flooded ? fmt::format("Some({})", kind_name(*flooded)) : "None");
    }
    return "Unknown";
}

std::optional<LiquidKind> flood_of(engine::Entity instance, uint16_t group, const PortalLookup& portals) {
    const wmo_portal::WmoPortalInstance* inst = portals ? portals(instance) : nullptr;
    if (!inst || group >= inst->group_liquid.size()) return std::nullopt;
    const uint8_t k = inst->group_liquid[group];
    // Bytes above Slime mean the group has no whole-room liquid, which also keeps the cast below
    // within the named kinds.
    if (k > uint8_t(LiquidKind::Slime)) return std::nullopt;
    return LiquidKind(k);
}

// The two optional layers differ: an empty outer one means nothing is recorded and gives Unknown,
// while an empty inner one means a record with no room and gives Outdoors.
LiquidClaim unit_claim(const std::optional<std::optional<WmoRoom>>& record, const PortalLookup& portals) {
    if (!record) return LiquidClaim::unknown();
    return player_claim(*record, portals);
}

LiquidClaim camera_claim(const wmo_portal::CameraInteriorClaim& claim, const PortalLookup& portals) {
    if (!claim.claim) return LiquidClaim::outdoors();
    return player_claim(claim.claim->room, portals);
}

LiquidClaim player_claim(const std::optional<WmoRoom>& room, const PortalLookup& portals) {
    if (!room) return LiquidClaim::outdoors();
    return LiquidClaim::inside(*room, flood_of(room->instance, room->group, portals));
}

// A surface without a pool counts unless the viewer is inside. A pool never counts outdoors, nor
// when the probe is below its floor: a floor at -12 rejects a probe at -15. An Unknown claim
// accepts any pool that passes the floor test, while an Inside claim needs the same building
// instance; the group isn't compared, so water reaches across rooms of one building.
bool counts_for(const WaterChunkInfo& chunk, const LiquidClaim& claim, float probe_z) {
    using K = LiquidClaim::Kind;
    if (!chunk.pool) return claim.kind != K::Inside;
    if (claim.kind == K::Outdoors || !(chunk.pool->floor_z <= probe_z)) return false;
    if (claim.kind != K::Inside) return true;
    const engine::Entity owner = chunk.pool->room.instance;
    // Unowned pools carry the placeholder entity, which must not match a claim that happens to
    // hold it as well.
    return owner != engine::Entity::PLACEHOLDER && owner == claim.room.instance;
}

std::vector<float> surfaces_at(const LiquidClaim& claim, glm::vec3 point, std::span<const WaterChunkInfo* const> chunks) {
    std::vector<float> out;
    for (const WaterChunkInfo* c : chunks) {
        if (!c || !counts_for(*c, claim, point.z)) continue;
        if (auto z = c->surface_z_at(point.x, point.y)) out.push_back(*z);
    }
    return out;
}

namespace {

bool owned(const WaterChunkInfo& c) { return c.pool && c.pool->room.instance != engine::Entity::PLACEHOLDER; }

}  // namespace

// Lists every surface whose rectangle covers the point, including those of other rooms and those
// dry at that spot, with the mark telling which ones counts_for accepts.
std::vector<std::string> describe_at(const LiquidClaim& claim, glm::vec3 point,
                                     std::span<const std::pair<engine::Entity, const WaterChunkInfo*>> chunks) {
    std::vector<std::string> out;
    if (claim.kind == LiquidClaim::Kind::Inside && claim.flooded)
        out.push_back(fmt::format("WHOLE-GROUP OVERRIDE g{} \u25C0 YOURS {} \u2014 the ROOM is submerged (MOGP groupLiquid, no "
                                  "MLIQ grid): surface FLT_MAX, no Z bound, nothing below to sample",
                                  claim.room.group, kind_name(*claim.flooded)));
    std::vector<std::pair<float, std::string>> lines;
    for (const auto& [entity, c] : chunks) {
        (void)entity;
        if (!c || !(c->min_x <= point.x && point.x <= c->max_x && c->min_y <= point.y && point.y <= c->max_y)) continue;
        std::string owner = "AdtChunk";
        if (c->pool)
            owner = owned(*c) ? fmt::format("WmoGroup {}v{} g{} floor {:.2f}", c->pool->room.instance.index,
                                            c->pool->room.instance.gen, c->pool->room.group, c->pool->floor_z)
                              : "WmoGroup (unowned)";
        const char* mark = counts_for(*c, claim, point.z) ? "\u25C0 YOURS" : "\u00B7 other room";
        const auto [low, high] = c->grid.wet_z_range();
        const auto s = c->surface_z_at(point.x, point.y);
        std::string detail;
        if (s) {
            if (auto cell = c->grid.wet_cell_at(point.x, point.y))
                detail = fmt::format("WET-CELL surface z {:.2f} ({:+.2f} over feet)  cell [{},{}] +({:.2f},{:.2f})", *s,
                                     *s - point.z, cell->col, cell->row, cell->fu, cell->fv);
            else
                detail = fmt::format("no-grid (bounds fallback) surface z {:.2f} ({:+.2f} over feet)", *s, *s - point.z);
        } else {
            detail = "box-only (dry here)";
        }
        // The sort key is the surface height, or the grid's top where the point is dry, so such
        // boxes still take a place in the low-to-high list.
        lines.emplace_back(s ? *s : high,
                           fmt::format("{} {} {} {}  grid z [{:.2f}..{:.2f}]  xy [{:.0f}..{:.0f}, {:.0f}..{:.0f}]", owner, mark,
                                       kind_name(c->kind), detail, low, high, c->min_x, c->max_x, c->min_y, c->max_y));
    }
    // strong_order ranks NaN heights as well, where a plain less-than would break the ordering the
    // sort requires. Equal heights keep the order of the input.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return std::strong_order(a.first, b.first) < 0; });
    for (auto& l : lines) out.push_back(std::move(l.second));
    return out;
}

// ---- the verdict ----

float probe_height(const engine::Transform& camera, const engine::Projection* projection) {
    const float ty = camera.translation.y;
    const auto* p = projection ? std::get_if<engine::Perspective>(&projection->p) : nullptr;
    if (!p) return ty;
    // h and w are half the near plane's height and width. The lowest rotated corner is the first
    // part of the picture to dip under a surface. A level camera with a 90-degree fov and near 0.2
    // probes 0.2 below the eye; aspect starts to matter once the camera rolls.
    const float h = std::tan(p->fov / 2) * p->near, w = p->aspect * h;
    float lowest = 0;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) lowest = std::min(lowest, (camera.rotation * glm::vec3(sx * w, sy * h, -p->near)).y);
    return ty + lowest;
}

// The lowest accepted surface above the probe wins: with surfaces at 12 and 20 and a probe at 10,
// the one at 12 is chosen and the depth is 2. Heights are sampled at the eye's XY even though the
// probe height comes from a near-plane corner.
Verdict submersion_verdict(std::span<const WaterChunkInfo* const> chunks, const LiquidClaim& claim, glm::vec2 eye,
                           float probe_z) {
    const WaterChunkInfo* best = nullptr;
    float best_z = 0;
    for (const WaterChunkInfo* c : chunks) {
        if (!c || !counts_for(*c, claim, probe_z)) continue;
        auto z = c->surface_z_at(eye.x, eye.y);
        if (!z) continue;
        // Water takes hold 0.01 early: a surface at 10 submerges a probe at 10.005, and the max
        // below turns the slightly negative depth into 0. Magma and slime need the probe strictly
        // below the surface.
        const float margin = is_water(c->kind) ? 0.01f : 0.0f;
        if (!(probe_z < *z + margin)) continue;
        if (!best || std::strong_order(*z, best_z) < 0) {
            best = c;
            best_z = *z;
        }
    }
    if (!best) return {};
    return {submersion_of(best->kind), std::max(best_z - probe_z, 0.0f)};
}

std::string submersion_dump(Submersion verdict, const LiquidClaim& claim, glm::vec3 eye, float probe_z,
                            std::span<const WaterChunkInfo* const> chunks) {
    std::vector<std::string> entries;
    for (const WaterChunkInfo* c : chunks) {
        if (!c) continue;
        auto z = c->surface_z_at(eye.x, eye.y);
        if (!z) continue;
        const std::string label = owned(*c) ? fmt::format("g{}", c->pool->room.group) : "adt";
        entries.push_back(fmt::format("{} z {:.2f} {}{}", kind_name(c->kind), *z, label,
                                      counts_for(*c, claim, probe_z) ? "" : " (not yours)"));
    }
    // Sorted as text, so the line doesn't change with the order in which the chunks were visited.
    std::sort(entries.begin(), entries.end());
    std::string list = entries.empty() ? "(no surface covers the eye's XY)" : fmt::format("{}", fmt::join(entries, ", "));
    return fmt::format("[submerged] {} claim {} eye [{:.1f} {:.1f} {:.2f}] probe-z {:.2f} over-xy {}", submersion_name(verdict),
                       claim.debug(), eye.x, eye.y, eye.z, probe_z, list);
}

namespace {

bool fog_dump_on() {
    static constinit engine::env::Once<bool> once(+[] { return quarnel_world::switches::fog_dump.present(); });
    return once.get();
}

// Converting a NaN, negative or too large double to uint32_t would be undefined, hence the limits;
// 12.9 gives 12.
uint32_t whole_second(double s) {
    if (!(s > 0)) return 0;
    if (s >= 4294967295.0) return UINT32_MAX;
    return uint32_t(s);
}

}  // namespace

void detect_submersion(engine::Query<const engine::Transform&, engine::Opt<const engine::Projection>, engine::With<view::WorldCamera>> cameras,
                       engine::Option<engine::Res<wmo_portal::CameraInteriorClaim>> interior,
                       engine::Query<const wmo_portal::WmoPortalInstance&> portals,
                       engine::Query<const WaterChunkInfo&> chunks, engine::ResMut<Underwater> underwater,
                       engine::ResMut<SubmergedEye> eye, engine::Option<engine::Res<engine::FrameTime>> time,
                       engine::Local<SubmersionDumpSecond> dumped) {
    // With no world camera, or several, the previous verdict and depth stay in place.
    if (cameras.count() != 1) return;
    auto [t, projection] = *cameras.single();
    // Engine position to game axes, the same mapping that world_game ends with.
    const glm::vec3 served(-t.translation.z, -t.translation.x, t.translation.y);
    const float probe = probe_height(t, projection);
    const PortalLookup lookup = [&](engine::Entity e) -> const wmo_portal::WmoPortalInstance* {
        auto hit = portals.get(e);
        return hit ? &std::get<0>(*hit) : nullptr;
    };
    // Without the interior resource the viewer counts as outdoors, which leaves out all building
    // pools.
    const LiquidClaim claim = interior ? camera_claim(**interior, lookup) : LiquidClaim::outdoors();
    std::vector<const WaterChunkInfo*> all;
    for (auto [c] : chunks) all.push_back(&c);
    const Verdict v = submersion_verdict(all, claim, glm::vec2(served), probe);
    underwater.edit().value = v.submersion;  // marked changed every frame, as its readers expect
    eye.edit() = SubmergedEye{v.depth, t.translation.y};
    if (!fog_dump_on()) return;
    const uint32_t now = whole_second(time ? (*time)->elapsed_secs_f64() : 0.0);
    // Prints at most once while the whole second stays the same, however many frames it spans.
    if (dumped->second == now) return;
    dumped->second = now;
    const std::string line = submersion_dump(v.submersion, claim, served, probe, all);
    std::fprintf(stderr, "%s\n", line.c_str());
}

void add_detect_submersion(engine::App& app) {
    // Ordering the set and not just the system lets others join it or run after it without naming
    // detect_submersion.
    app.configure_sets(engine::Update, engine::sets({SubmersionVerdict}).after(wmo_portal::WmoPvsSet));
    app.add_systems(engine::Update, engine::system<&detect_submersion>().in_set(SubmersionVerdict));
}

}  // namespace quarnel_world::liquid
