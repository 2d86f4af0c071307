#include "quarnel_world/terrain/world_point.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/terrain/queries.hpp"

namespace quarnel_world::terrain {

namespace {

std::pair<int32_t, int32_t> cell_of(float x, float y) {
    return {int32_t(std::floor(x / kLiquidCell)), int32_t(std::floor(y / kLiquidCell))};
}

}  // namespace

LiquidGrid LiquidGrid::from_mesh(const quarnel_formats::liquid::LiquidMesh& m) {
    LiquidGrid g;
    if (m.width < 2 || m.height < 2 || m.positions.size() < size_t(m.width) * m.height) return g;
    g.width = m.width;
    g.height = m.height;
    for (const auto& p : m.positions) g.vertices.emplace_back(p[0], p[1], p[2]);
    g.wet.assign(size_t(m.width - 1) * (m.height - 1), 0);
    for (size_t i = 0; i < g.wet.size() && i < m.cells.size(); ++i) g.wet[i] = m.cells[i] != 0;
    return g;
}

std::optional<LiquidGrid::WetCell> LiquidGrid::wet_cell_at(float x, float y) const {
    if (width < 2 || height < 2) return std::nullopt;
    // The grid's two axes from its first vertex: along a row (columns) and down the rows.
    const glm::vec2 o(vertices[0]);
    const glm::vec2 ac = glm::vec2(vertices[1]) - o, ar = glm::vec2(vertices[width]) - o;
    const float det = ac.x * ar.y - ac.y * ar.x;
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    const glm::vec2 d = glm::vec2(x, y) - o;
    const float c = (d.x * ar.y - d.y * ar.x) / det, r = (ac.x * d.y - ac.y * d.x) / det;
    if (!(c >= 0 && r >= 0 && c <= float(width - 1) && r <= float(height - 1))) return std::nullopt;
    const uint32_t ci = std::min(uint32_t(c), width - 2), ri = std::min(uint32_t(r), height - 2);
    if (!wet[size_t(ri) * (width - 1) + ci]) return std::nullopt;
    return WetCell{ri, ci, r - float(ri), c - float(ci)};
}

std::optional<float> LiquidGrid::z_at(const WetCell& cell) const {
    const auto at = [&](uint32_t r, uint32_t c) { return vertices[size_t(r) * width + c].z; };
    const float a = at(cell.row, cell.col), b = at(cell.row, cell.col + 1);
    const float c = at(cell.row + 1, cell.col), d = at(cell.row + 1, cell.col + 1);
    const float top = a + (b - a) * cell.fc, bottom = c + (d - c) * cell.fc;
    return top + (bottom - top) * cell.fr;
}

std::optional<std::pair<float, float>> LiquidGrid::wet_z_range() const {
    std::optional<std::pair<float, float>> out;
    for (uint32_t r = 0; r + 1 < height; ++r)
        for (uint32_t c = 0; c + 1 < width; ++c) {
            if (!wet[size_t(r) * (width - 1) + c]) continue;
            for (auto [dr, dc] : {std::pair{0u, 0u}, {0u, 1u}, {1u, 0u}, {1u, 1u}}) {
                const float z = vertices[size_t(r + dr) * width + c + dc].z;
                if (!out) out = std::pair{z, z};
                out->first = std::fmin(out->first, z);
                out->second = std::fmax(out->second, z);
            }
        }
    return out;
}

LiquidRecord LiquidRecord::terrain(const quarnel_formats::liquid::LiquidMesh& m) {
    LiquidRecord r;
    r.grid = LiquidGrid::from_mesh(m);
    r.kind = m.kind;
    const auto& g = r.grid;
    for (uint32_t row = 0; row + 1 < g.height; ++row)
        for (uint32_t col = 0; col + 1 < g.width; ++col) {
            if (!g.wet[size_t(row) * (g.width - 1) + col]) continue;
            for (auto [dr, dc] : {std::pair{0u, 0u}, {0u, 1u}, {1u, 0u}, {1u, 1u}}) {
                const auto& v = g.vertices[size_t(row + dr) * g.width + col + dc];
                r.min_x = std::fmin(r.min_x, v.x);
                r.max_x = std::fmax(r.max_x, v.x);
                r.min_y = std::fmin(r.min_y, v.y);
                r.max_y = std::fmax(r.max_y, v.y);
                r.max_z = std::fmax(r.max_z, v.z);
            }
        }
    return r;
}

std::optional<float> LiquidRecord::surface_z_at(float x, float y) const {
    if (!(x >= min_x && x <= max_x && y >= min_y && y <= max_y)) return std::nullopt;
    auto cell = grid.wet_cell_at(x, y);
    if (!cell) return std::nullopt;
    return grid.z_at(*cell);
}

void LiquidCells::add(engine::Entity e, const LiquidRecord& r) {
    if (!r.has_wet_cells()) return;
    const auto [x0, y0] = cell_of(r.min_x, r.min_y);
    const auto [x1, y1] = cell_of(r.max_x, r.max_y);
    // A liquid spans a handful of cells; a bound keeps a hostile record from filling the map.
    if (int64_t(x1 - x0 + 1) * int64_t(y1 - y0 + 1) > 4096) return;
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y) cells[{x, y}].push_back(e);
}

void LiquidCells::forget(engine::Entity e) {
    for (auto it = cells.begin(); it != cells.end();) {
        std::erase(it->second, e);
        it = it->second.empty() ? cells.erase(it) : std::next(it);
    }
}

const std::vector<engine::Entity>* LiquidCells::over(float x, float y) const {
    auto it = cells.find(cell_of(x, y));
    return it == cells.end() ? nullptr : &it->second;
}

std::vector<engine::Entity> spawn_terrain_liquids(engine::World& w,
                                                  const std::vector<quarnel_formats::liquid::LiquidMesh>& liquids) {
    std::vector<engine::Entity> out;
    auto& index = w.init_resource<LiquidCells>();
    (void)index;
    for (const auto& m : liquids) {
        LiquidRecord r = LiquidRecord::terrain(m);
        if (!r.has_wet_cells()) continue;
        const auto e = w.spawn(r, LiquidSound{uint8_t(uint8_t(m.kind) == 3 ? 2 : uint8_t(m.kind) == 2 ? 1 : 0)});
        w.res_mut_untracked<LiquidCells>()->add(e, r);
        out.push_back(e);
    }
    return out;
}

void forget_liquid(engine::World& w, engine::Entity e) {
    if (auto* index = w.res_mut_untracked<LiquidCells>()) index->forget(e);
}

std::string_view liquid_name(LiquidKind k) {
    switch (k) {
        case LiquidKind::Still: return "Still";
        case LiquidKind::Rapids: return "Rapids";
        case LiquidKind::Ocean: return "Ocean";
        case LiquidKind::Magma: return "Magma";
        case LiquidKind::Slime: return "Slime";
    }
    return "Unknown";
}

bool accepts(const LiquidRecord& r, const RoomClaim& claim, float z) {
    if (const auto* pool = std::get_if<LiquidRecord::Pool>(&r.source)) {
        if (pool->floor > z) return false;
        switch (claim.kind) {
            case RoomClaim::Kind::Outdoors: return false;
            case RoomClaim::Kind::InRoom: return pool->owner && *pool->owner == claim.room.instance;
            case RoomClaim::Kind::Unsettled: return true;
        }
    }
    return claim.kind != RoomClaim::Kind::InRoom;
}

std::vector<std::pair<engine::Entity, const LiquidRecord*>> WorldPoint::over(float x, float y) const {
    std::vector<std::pair<engine::Entity, const LiquidRecord*>> out;
    const auto* index = w_->res<LiquidCells>();
    if (!index) return out;
    if (const auto* list = index->over(x, y))
        for (auto e : *list)
            if (const auto* r = w_->get<LiquidRecord>(e)) out.emplace_back(e, r);
    return out;
}

namespace {
RoomClaim unsettled() {
    RoomClaim c;
    c.kind = RoomClaim::Kind::Unsettled;
    return c;
}
}  // namespace

RoomClaim WorldPoint::claim(const RoomSubject& s) const {
    std::optional<wmo_portal::WmoRoom> room;
    switch (s.kind) {
        case RoomSubject::Kind::Player:
            if (const auto* r = w_->res<wmo_portal::interior::PlayerWmoRoom>()) room = r->room;
            break;
        case RoomSubject::Kind::Camera:
            if (const auto* r = w_->res<wmo_portal::CameraInteriorClaim>(); r && r->claim) room = r->claim->room;
            break;
        case RoomSubject::Kind::Unit: {
            if (!w_->alive(s.unit)) return unsettled();
            const auto* u = w_->get<wmo_portal::interior::UnitWmoRoom>(s.unit);
            if (!u) return unsettled();
            room = u->room;
            break;
        }
    }
    if (!room) return RoomClaim{};
    uint8_t liquid = kNoLiquid;
    if (w_->alive(room->instance))
        if (const auto* inst = w_->get<wmo_portal::WmoPortalInstance>(room->instance);
            inst && room->group < inst->group_liquid.size())
            liquid = inst->group_liquid[room->group];
    RoomClaim c;
    c.kind = RoomClaim::Kind::InRoom;
    c.room = *room;
    c.group_liquid = liquid;
    return c;
}

std::optional<uint16_t> WorldPoint::room_group(const RoomSubject& s) const {
    if (s.kind != RoomSubject::Kind::Unit) return std::nullopt;
    const auto c = claim(s);
    if (c.kind != RoomClaim::Kind::InRoom) return std::nullopt;
    return c.room.group;
}

std::optional<float> WorldPoint::terrain_height_under(glm::vec3 p) const {
    const auto* s = w_->res<TerrainStreamer>();
    const auto* a = w_->res<AdtAssets>();
    if (!s || !a) return std::nullopt;
    return terrain::terrain_height_under(*s, *a, p);
}

std::optional<uint32_t> WorldPoint::area_id_under(glm::vec3 p) const {
    const auto* s = w_->res<TerrainStreamer>();
    const auto* a = w_->res<AdtAssets>();
    if (!s || !a) return std::nullopt;
    return terrain::area_id_under(*s, *a, p);
}

std::optional<uint32_t> WorldPoint::terrain_type(const std::function<std::optional<uint32_t>(uint32_t)>& terrain_of,
                                                 const RoomSubject& subject, glm::vec3 p) const {
    if (subject.kind == RoomSubject::Kind::Unit && claim(subject).kind == RoomClaim::Kind::InRoom)
        return std::nullopt;  // a unit in a room stands on the WMO floor, not on the terrain
    const auto* s = w_->res<TerrainStreamer>();
    const auto* a = w_->res<AdtAssets>();
    if (!s || !a) return std::nullopt;
    const auto effect = ground_effect_under(*s, *a, p);
    if (!effect) return std::nullopt;
    return terrain_of(*effect);
}

std::optional<std::pair<uint8_t, float>> WorldPoint::sample(const RoomSubject& s, glm::vec3 p, bool water_only) const {
    const auto c = claim(s);
    if (c.kind == RoomClaim::Kind::InRoom && c.group_liquid != kNoLiquid)
        return std::pair{c.group_liquid, std::numeric_limits<float>::max()};
    std::optional<std::pair<uint8_t, float>> best;
    for (const auto& [e, r] : over(p.x, p.y)) {
        if (water_only && uint8_t(r->kind) > 2) continue;
        if (!accepts(*r, c, p.z)) continue;
        const auto z = r->surface_z_at(p.x, p.y);
        if (!z) continue;
        if (!best || std::isless(*z, best->second)) best = std::pair{uint8_t(r->kind), *z};
    }
    return best;
}

std::pair<uint8_t, float> WorldPoint::liquid_at(const RoomSubject& s, glm::vec3 p) const {
    return sample(s, p, false).value_or(std::pair{kNoLiquid, 0.0f});
}

std::optional<float> WorldPoint::water_surface_at(const RoomSubject& s, glm::vec3 p) const {
    auto v = sample(s, p, true);
    if (!v) return std::nullopt;
    return v->second;
}

std::array<std::optional<NearestLiquid>, 4> WorldPoint::nearest_liquid_per_class(glm::vec3 p, float radius) const {
    std::array<std::optional<NearestLiquid>, 4> slots;
    auto& world = const_cast<engine::World&>(*w_);
    for (auto [sound, r] : world.query<const LiquidSound&, const LiquidRecord&>()) {
        // A record without wet cells has no bounds to clamp into (its minimum lies above its
        // maximum); it has nothing to offer.
        if (!r.has_wet_cells()) continue;
        const float nx = std::clamp(p.x, r.min_x, r.max_x), ny = std::clamp(p.y, r.min_y, r.max_y);
        const float z = r.surface_z_at(nx, ny).value_or(r.max_z);
        const float d = (z - p.z) * (z - p.z) + (nx - p.x) * (nx - p.x) + (ny - p.y) * (ny - p.y);
        if (!(d <= radius * radius)) continue;
        auto& slot = slots[sound.sound_class & 3];
        if (!slot || slot->distance_sq > d) slot = NearestLiquid{d, nx, ny, z, sound.sound_class};
    }
    return slots;
}

std::vector<std::string> WorldPoint::describe_liquid_at(const RoomSubject& s, glm::vec3 p) const {
    std::vector<std::string> out;
    const auto c = claim(s);
    if (c.kind == RoomClaim::Kind::InRoom && c.group_liquid != kNoLiquid)
        out.push_back(fmt::format("WHOLE-GROUP OVERRIDE g{} ◀ YOURS {} — the ROOM is submerged (MOGP groupLiquid, no "
                                  "MLIQ grid): surface FLT_MAX, no Z bound, nothing below to sample",
                                  c.room.group, liquid_name(LiquidKind(c.group_liquid))));
    std::vector<std::pair<float, std::string>> lines;
    for (const auto& [e, r] : over(p.x, p.y)) {
        if (!(p.x >= r->min_x && p.x <= r->max_x && p.y >= r->min_y && p.y <= r->max_y)) continue;
        std::string source = "AdtChunk";
        if (const auto* pool = std::get_if<LiquidRecord::Pool>(&r->source))
            source = pool->owner ? fmt::format("WmoGroup {}v{} g{} floor {:.2f}", pool->owner->index, pool->owner->gen,
                                               pool->group, pool->floor)
                                 : "WmoGroup (unowned)";
        const std::string verdict = accepts(*r, c, p.z) ? "◀ YOURS" : "· other room";
        const auto range = r->grid.wet_z_range().value_or(std::pair{0.0f, 0.0f});
        const auto cell = r->grid.wet_cell_at(p.x, p.y);
        const auto h = r->surface_z_at(p.x, p.y);
        std::string surface = "box-only (dry here)";
        if (h && cell)
            surface = fmt::format("WET-CELL surface z {:.2f} ({:+.2f} over feet)  cell [{},{}] +({:.2f},{:.2f})", *h,
                                  *h - p.z, cell->row, cell->col, cell->fr, cell->fc);
        else if (h)
            surface = fmt::format("no-grid (bounds fallback) surface z {:.2f} ({:+.2f} over feet)", *h, *h - p.z);
        lines.emplace_back(h.value_or(range.second),
                           fmt::format("{} {} {} {}  grid z [{:.2f}..{:.2f}]  xy [{:.0f}..{:.0f}, {:.0f}..{:.0f}]", source,
                                       verdict, liquid_name(r->kind), surface, range.first, range.second, r->min_x,
                                       r->max_x, r->min_y, r->max_y));
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [k, l] : lines) out.push_back(std::move(l));
    return out;
}

std::optional<quarnel_formats::wmo_area::WmoArea> WorldPoint::interior_row() const {
    const auto* areas = w_->res<wmo_portal::interior::WmoAreas>();
    const auto* interior = w_->res<wmo_portal::interior::CurrentWmoInterior>();
    if (!areas || !interior || !interior->keys) return std::nullopt;
    const auto& k = *interior->keys;
    return areas->catalog.resolve(k.root_id, k.name_set, int32_t(k.group_id));
}

std::optional<AreaInteriorRows> WorldPoint::area_interior_rows() const {
    const auto* areas = w_->res<wmo_portal::interior::WmoAreas>();
    const auto* interior = w_->res<wmo_portal::interior::CurrentAreaInterior>();
    if (!areas || !interior || !interior->keys) return std::nullopt;
    const auto& k = *interior->keys;
    AreaInteriorRows out;
    out.key = k;
    if (const auto* g = areas->catalog.group_row(k.root_id, k.name_set, int32_t(k.group_id)))
        out.group_row = std::make_shared<const quarnel_formats::wmo_area::WmoArea>(*g);
    if (const auto* d = areas->catalog.default_row(k.root_id, k.name_set))
        out.default_row = std::make_shared<const quarnel_formats::wmo_area::WmoArea>(*d);
    return out;
}

void init_world_point_resources(engine::World& w) {
    w.init_resource<LiquidCells>();
    w.init_resource<wmo_portal::interior::PlayerWmoRoom>();
    w.init_resource<wmo_portal::CameraInteriorClaim>();
    w.init_resource<AdtAssets>();
    w.init_resource<TerrainStreamer>();
    w.init_resource<CurrentArea>();
    w.init_resource<wmo_portal::interior::CurrentWmoInterior>();
    w.init_resource<wmo_portal::interior::CurrentAreaInterior>();
}

}  // namespace quarnel_world::terrain
