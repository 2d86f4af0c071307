/*
 * Answers questions about a place by reading the world's resources and components at the moment of
 * the call; WorldPoint holds only a pointer, so the world must outlive it. For liquids, claim
 * first settles where the subject is, liquid_claim restates that for the liquid module, over
 * gathers the surfaces at the column, and sample picks one of them for liquid_at and
 * water_surface_at. A resource that isn't there gives an empty answer instead of a failure.
 * Heights lie along y in the engine-point queries and along z in the game-point ones, so the two
 * kinds of point must not be mixed.
 */
#include "quarnel_world/terrain/world_point.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

#include <fmt/format.h>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/terrain/queries.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"

namespace quarnel_world::terrain {

liquid::LiquidClaim liquid_claim(const RoomClaim& c) {
    switch (c.kind) {
        case RoomClaim::Kind::Outdoors: return liquid::LiquidClaim::outdoors();
        case RoomClaim::Kind::Unsettled: return liquid::LiquidClaim::unknown();
        case RoomClaim::Kind::InRoom: break;
    }
    std::optional<LiquidKind> flooded;
    // Values above Slime, kNoLiquid (255) among them, leave the flood empty: the subject is still
    // inside the room, but the room itself names no liquid.
    if (c.group_liquid <= uint8_t(LiquidKind::Slime)) flooded = LiquidKind(c.group_liquid);
    return liquid::LiquidClaim::inside(c.room, flooded);
}

// The returned pointers refer to components owned by the world, so use them before anything is
// spawned, removed or released.
std::vector<std::pair<engine::Entity, const liquid::WaterChunkInfo*>> WorldPoint::over(float x, float y) const {
    std::vector<std::pair<engine::Entity, const liquid::WaterChunkInfo*>> out;
    const auto* index = w_->res<liquid::WaterIndex>();
    if (!index) return out;
    // The index is rebuilt at the start of a frame: a surface released since then is skipped here.
    for (auto e : index->over(x, y))
        if (const auto* r = w_->get<liquid::WaterChunkInfo>(e)) out.emplace_back(e, r);
    return out;
}

namespace {
RoomClaim unsettled() {
    RoomClaim c;
    c.kind = RoomClaim::Kind::Unsettled;
    return c;
}
}  // namespace

// Tells "outdoors" from "not known yet". A unit that is dead or has no UnitWmoRoom is unsettled,
// while a unit whose UnitWmoRoom holds no room is outdoors. Player and camera have no unsettled
// state: with the resource or the claim missing they count as outdoors.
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
    // The building may be gone while the claim still names it, and the group may lie past its
    // liquid list. In both cases the subject stays in the room, with kNoLiquid as the group's
    // liquid.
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

// Answers for units alone; player and camera subjects get none even while they are in a room.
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

namespace {

// The placed buildings as the interior queries take them.
std::vector<wmo_portal::interior::Candidate> placed_buildings(const engine::World& w) {
    std::vector<wmo_portal::interior::Candidate> out;
    // The query is run on a non-const world, hence the cast; the components are requested as const
    // and only read. Candidates keep the address of each instance, so the list must be used at
    // once and not stored.
    auto& world = const_cast<engine::World&>(w);
    for (auto [e, inst] : world.query<engine::Entity, const wmo_portal::WmoPortalInstance&>()) out.push_back({e, &inst});
    return out;
}

}  // namespace

bool WorldPoint::indoors_at(glm::vec3 p) const {
    const auto* models = w_->res<engine::Assets<wmo_portal::WmoModel>>();
    if (!models) return false;
    const auto buildings = placed_buildings(*w_);
    if (buildings.empty()) return false;
    return wmo_portal::interior::indoors_at(*models, buildings, streamer_height(*w_), p);
}

std::optional<uint32_t> WorldPoint::terrain_type(const std::function<std::optional<uint32_t>(uint32_t)>& terrain_of,
                                                 const RoomSubject& subject, glm::vec3 p) const {
    // A unit's room decides before the terrain does. Once a room is claimed, a missing instance or
    // model ends in no answer, not in the ground kind of the terrain below the building. Units
    // without a room, and player and camera subjects, go on to the terrain.
    if (subject.kind == RoomSubject::Kind::Unit) {
        if (const auto* u = w_->get<wmo_portal::interior::UnitWmoRoom>(subject.unit); u && u->room) {
            // A unit in a room stands on the room's floor: its material names the ground.
            const auto* inst = w_->get<wmo_portal::WmoPortalInstance>(u->room->instance);
            const auto* models = w_->res<engine::Assets<wmo_portal::WmoModel>>();
            const auto* model = inst && models ? models->get(inst->model) : nullptr;
            if (!model) return std::nullopt;
            // The point is raised by 0.1 before it is taken into the model's own space, so that a
            // unit standing exactly on the floor is sampled from just above it.
            const glm::vec3 local = wmo_portal::interior::world_to_file(inst->transform, p + glm::vec3(0, 0.1f, 0));
            return wmo_portal::interior::surface_terrain_sample(*model, u->room->group, local);
        }
    }
    const auto* s = w_->res<TerrainStreamer>();
    const auto* a = w_->res<AdtAssets>();
    if (!s || !a) return std::nullopt;
    const auto effect = ground_effect_under(*s, *a, p);
    if (!effect) return std::nullopt;
    return terrain_of(*effect);
}

// Picks the lowest surface among those that count for the claim and the point's height: with
// surfaces at 12 and 20 both counting, the result is 12. On equal heights the first one found
// stays.
std::optional<std::pair<uint8_t, float>> WorldPoint::sample(const RoomSubject& s, glm::vec3 p, bool water_only) const {
    const auto c = claim(s);
    // A flooded room answers before the surfaces are looked at. It has no surface height of its
    // own, so the largest float stands in and any ordinary height compares as below it.
    if (c.kind == RoomClaim::Kind::InRoom && c.group_liquid != kNoLiquid)
        return std::pair{c.group_liquid, std::numeric_limits<float>::max()};
    std::optional<std::pair<uint8_t, float>> best;
    const liquid::LiquidClaim lc = liquid_claim(c);
    for (const auto& [e, r] : over(p.x, p.y)) {
        if (water_only && !liquid::is_water(r->kind)) continue;
        if (!liquid::counts_for(*r, lc, p.z)) continue;
        const auto z = r->surface_z_at(p.x, p.y);
        if (!z) continue;
        // strong_order gives floats a total order, so the choice is defined even for values that a
        // plain < can't rank.
        if (!best || std::strong_order(*z, best->second) < 0) best = std::pair{uint8_t(r->kind), *z};
    }
    return best;
}

// With no liquid the height is 0, which is also a possible surface height, so callers must test
// the kind against kNoLiquid first.
std::pair<uint8_t, float> WorldPoint::liquid_at(const RoomSubject& s, glm::vec3 p) const {
    return sample(s, p, false).value_or(std::pair{kNoLiquid, 0.0f});
}

std::optional<float> WorldPoint::water_surface_at(const RoomSubject& s, glm::vec3 p) const {
    auto v = sample(s, p, true);
    if (!v) return std::nullopt;
    return v->second;
}

// Finds the nearest surface within the radius for each of four slots, comparing squared distances
// to avoid roots. For a record whose x starts at 3 and y at 4, seen from the origin at equal
// height, the nearest point is (3, 4) and d is 25, which a radius of 5 still accepts.
std::array<std::optional<NearestLiquid>, 4> WorldPoint::nearest_liquid_per_class(glm::vec3 p, float radius) const {
    std::array<std::optional<NearestLiquid>, 4> slots;
    auto& world = const_cast<engine::World&>(*w_);
    for (auto [sound, r] : world.query<const liquid::LiquidSoundSource&, const liquid::WaterChunkInfo&>()) {
        // A record without wet cells has no bounds to clamp into (its minimum lies above its
        // maximum); it has nothing to offer.
        if (!r.rect_valid()) continue;
        const float nx = std::clamp(p.x, r.min_x, r.max_x), ny = std::clamp(p.y, r.min_y, r.max_y);
        // The nearest point of the rectangle may have no surface of its own; the grid's top height
        // is used there.
        const float z = r.surface_z_at(nx, ny).value_or(r.grid.top_z);
        const float d = (z - p.z) * (z - p.z) + (nx - p.x) * (nx - p.x) + (ny - p.y) * (ny - p.y);
        // Written as a negated <= so that a NaN distance is rejected too.
        if (!(d <= radius * radius)) continue;
        // The low two bits choose the slot, which keeps the index within the array: nibble 6 lands
        // in slot 2. The stored sound_class keeps the full nibble.
        auto& slot = slots[sound.nibble & 3];
        if (!slot || slot->distance_sq > d) slot = NearestLiquid{d, nx, ny, z, sound.nibble};
    }
    return slots;
}

std::vector<std::string> WorldPoint::describe_liquid_at(const RoomSubject& s, glm::vec3 p) const {
    return liquid::describe_at(liquid_claim(claim(s)), p, over(p.x, p.y));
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
    // The rows are copied into shared pointers, so the result doesn't depend on the catalog
    // staying in place. Either row may be null while the key is set.
    AreaInteriorRows out;
    out.key = k;
    if (const auto* g = areas->catalog.group_row(k.root_id, k.name_set, int32_t(k.group_id)))
        out.group_row = std::make_shared<const quarnel_formats::wmo_area::WmoArea>(*g);
    if (const auto* d = areas->catalog.default_row(k.root_id, k.name_set))
        out.default_row = std::make_shared<const quarnel_formats::wmo_area::WmoArea>(*d);
    return out;
}

// WmoAreas is not among these, so interior_row and area_interior_rows give none until it is
// inserted elsewhere.
void init_world_point_resources(engine::World& w) {
    w.init_resource<liquid::WaterIndex>();
    w.init_resource<liquid::Underwater>();
    w.init_resource<liquid::SubmergedEye>();
    w.init_resource<wmo_portal::interior::PlayerWmoRoom>();
    w.init_resource<wmo_portal::CameraInteriorClaim>();
    w.init_resource<engine::Assets<wmo_portal::WmoModel>>();
    w.init_resource<AdtAssets>();
    w.init_resource<TerrainStreamer>();
    w.init_resource<CurrentArea>();
    w.init_resource<wmo_portal::interior::CurrentWmoInterior>();
    w.init_resource<wmo_portal::interior::CurrentAreaInterior>();
}

}  // namespace quarnel_world::terrain
