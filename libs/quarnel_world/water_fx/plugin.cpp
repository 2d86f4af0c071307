/*
 * Connects the foam rules to the engine: finds units and water chunks, lets the foam code lay
 * patches, and submits the live ones as additive quads. Startup loads two textures into
 * FoamAssets, and both later systems do nothing without them. In Update, emit_water_foam derives
 * each unit's motion and calls drive_unit with lookups built by index_water. In PostUpdate,
 * push_water_foam expires old records and draws the rest. The two systems share WaterFoam, which
 * holds both the patches and the per-unit state.
 */
#include "quarnel_world/water_fx/plugin.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/world_unit.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::water_fx {

namespace {

const engine::log::Target kLog{"quarnel_world::water_fx"};
constexpr float kPi = 3.14159265f;

using world_unit::ViewerUnit;
using world_unit::WorldUnit;

// Served axes to engine axes; drive_unit and record_vertices use the inverse for ground positions.
glm::vec3 engine_of(glm::vec3 served) { return {-served.y, served.z, -served.x}; }

bool overlaps(float lo_x, float hi_x, float lo_y, float hi_y, glm::vec2 lo, glm::vec2 hi) {
    // Bounds that merely touch count as overlapping.
    return lo_x <= hi.x && hi_x >= lo.x && lo_y <= hi.y && hi_y >= lo.y;
}

float wrap_angle(float a) {
    // remainder brings the angle into -pi..pi, so 6.2 becomes about -0.083; an infinite or NaN
    // input ends as 0.
    a = std::remainder(a, 2.0f * kPi);
    return std::isfinite(a) ? a : 0.0f;
}

// Call once per unit and frame, since it replaces the previous position. The first call has
// nothing to compare with and gives zero, and dt must not be 0.
glm::vec3 velocity_of(UnitFoam& s, glm::vec3 p, float dt) {
    const glm::vec3 v = s.has_prev ? (p - s.prev) / dt : glm::vec3(0.0f);
    s.prev = p;
    s.has_prev = true;
    return v;
}

void setup_water_fx(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> world,
                    engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images) {
    commands.init_resource<WaterFoam>();
    if (!world || !images) return;
    auto& store = (*images).edit();
    auto splash = foam_image(**world, kSplashPath, store);
    // Foam needs both textures: if either fails, FoamAssets is never inserted and no patches are
    // laid or drawn.
    if (!splash) return;
    auto wake = foam_image(**world, kWakePath, store);
    if (!wake) return;
    commands.insert_resource(FoamAssets{std::move(*splash), std::move(*wake)});
}

using ChunkQuery = engine::Query<const liquid::WaterChunkInfo&>;
using FoamChunks = engine::Query<engine::Entity, engine::With<liquid::WaterChunkInfo>, engine::With<liquid::FoamPatch>>;

void emit_water_foam(engine::Option<engine::Res<FoamAssets>> assets, engine::Option<engine::Res<engine::FrameTime>> time,
                     engine::ResMut<WaterFoam> foam_res, engine::Option<engine::Res<view::Viewer>> viewer,
                     engine::Option<engine::Res<liquid::WaterIndex>> index, ChunkQuery chunks, FoamChunks foam_chunks,
                     engine::Query<const WorldUnit&, engine::With<ViewerUnit>> viewer_units,
                     engine::Query<engine::Entity, const engine::GlobalTransform&, const WorldUnit&, engine::Without<ViewerUnit>> units) {
    if (!assets || !time) return;
    // The floor keeps the divisions by dt in the velocity and turn rate finite when a frame
    // reports no elapsed time.
    const float dt = std::max((*time)->delta_secs(), 0.0001f);
    const float now = (*time)->elapsed_secs();
    WaterFoam& foam = foam_res.edit();
    // Start of a mark and sweep: drive_unit sets the mark again, and the erase at the end drops
    // every state still unmarked. With no water index or no foam chunk all states go, so a
    // returning unit starts with a fresh seed and no previous position.
    for (auto& [e, s] : foam.units) s.seen = false;

    if (index && !foam_chunks.is_empty()) {
        const FoamWater water = index_water(
            **index,
            [&](engine::Entity e) -> const liquid::WaterChunkInfo* {
                auto c = chunks.get(e);
                return c ? &std::get<0>(*c) : nullptr;
            },
            [&](engine::Entity e) { return foam_chunks.contains(e); });

        // The viewer, when it is the player's unit: its position is known once that unit is.
        if (viewer && (*viewer)->position) {
            const glm::vec3 p = *(*viewer)->position;
            // The viewer's state lives under the placeholder key, not under its entity. The unit
            // query below excludes ViewerUnit, so that unit is not driven a second time.
            auto [it, fresh] = foam.units.try_emplace(engine::Entity::PLACEHOLDER);
            if (fresh) it->second.rng = viewer_seed();
            UnitFoam& s = it->second;
            const glm::vec3 v = velocity_of(s, p, dt);
            // The size of the viewer's unit (1 before it has one); the height is the body height the
            // player code publishes with the viewer.
            const auto own = viewer_units.single();
            const float size = own ? std::get<0>(*own).scale : 1.0f;
            // The callback writes to foam.records while `s` refers into foam.units; these are
            // separate containers, so the reference stays valid.
            drive_unit(s, [&](FoamRecord r) { foam.put_viewer(std::move(r)); }, p, viewer_motion((*viewer)->movement_flags, v),
                       size, (*viewer)->control_value, water, now);
        }
        for (auto [e, g, body] : units) {
            if (!body.is_unit) continue;  // creatures and players only
            auto [it, fresh] = foam.units.try_emplace(e);
            if (fresh) it->second.rng = unit_seed(e);
            UnitFoam& s = it->second;
            const glm::vec3 p = g.translation();
            const glm::vec3 v = velocity_of(s, p, dt);
            const float yaw = yaw_of(g.compute_transform().rotation);
            // On a unit's first frame there is no earlier yaw, so it cannot count as turning.
            const FoamMotion motion = unit_motion(v, s.has_yaw ? std::optional(s.prev_yaw) : std::nullopt, yaw, dt);
            s.prev_yaw = yaw;
            s.has_yaw = true;
            drive_unit(s, [&](FoamRecord r) { foam.put_unit(std::move(r)); }, p, motion, body.scale, body.height, water, now);
        }
    }
    std::erase_if(foam.units, [](const auto& kv) { return !kv.second.seen; });
}

void push_water_foam(engine::Option<engine::Res<FoamAssets>> assets, engine::Option<engine::Res<engine::FrameTime>> time,
                     engine::ResMut<WaterFoam> foam_res, engine::Query<engine::Entity, engine::With<view::WorldCamera>> cameras,
                     ChunkQuery chunks, engine::ResMut<lane::EffectQuads> quads) {
    // Exactly one world camera is required, because single() is dereferenced below. Records not
    // expired in a skipped frame are caught by a later pass, as expiry compares absolute times.
    if (!assets || !time || cameras.count() != 1) return;
    const float now = (*time)->elapsed_secs();
    WaterFoam& foam = foam_res.edit();
    foam.expire(now);
    draw_foam(foam, **assets, [&](engine::Entity e) { return chunks.contains(e); }, std::get<0>(*cameras.single()), now,
              quads.edit());
}

}  // namespace

std::optional<engine::Handle<engine::Image>> foam_image(const quarnel_assets::WorldAssets& world, std::string_view path,
                                                        engine::Assets<engine::Image>& images) {
    auto decoded = world.decode_rgba(path);
    if (!decoded || decoded->width == 0 || decoded->height == 0 ||
        decoded->pixels.size() != uint64_t(decoded->width) * decoded->height * 4) {
        engine::log::warn(kLog, "water foam: {} unavailable \u2014 no water foam", path);
        return std::nullopt;
    }
    return images.add(quarnel_assets::blp::effect_image(decoded->width, decoded->height, std::move(decoded->pixels)));
}

// Both returned functions hold `index` by reference, so the result must not outlive it;
// emit_water_foam uses it within a single run.
FoamWater index_water(const liquid::WaterIndex& index, ChunkLookup chunk, FoamLookup foams) {
    FoamWater w;
    w.surface = [&index, chunk](glm::vec2 g) -> std::optional<WaterAt> {
        for (engine::Entity e : index.over(g.x, g.y)) {
            const liquid::WaterChunkInfo* info = chunk(e);
            if (!info) continue;
            // The first chunk in index order with a surface here wins, and it need not be a foam
            // chunk: the foam test comes only when cells are collected.
            if (auto z = info->surface_z_at(g.x, g.y)) return WaterAt{e, *z};
        }
        return std::nullopt;
    };
    w.cells = [&index, chunk, foams](glm::vec2 g, float r, std::vector<glm::vec3>& out) -> std::optional<engine::Entity> {
        const glm::vec2 lo = g - glm::vec2(r), hi = g + glm::vec2(r);
        std::optional<engine::Entity> found;
        for (engine::Entity e : index.over_box(lo, hi)) {
            const liquid::WaterChunkInfo* info = chunk(e);
            if (!info || !foams(e) || !info->rect_valid()) continue;
            if (!overlaps(info->min_x, info->max_x, info->min_y, info->max_y, lo, hi)) continue;
            // Chunks that do not contain the centre still add cells. If none contains it, nothing
            // is returned although `out` may be filled, and drive_unit then lays no patch.
            if (!found && info->min_x <= g.x && g.x <= info->max_x && info->min_y <= g.y && g.y <= info->max_y) found = e;
            info->for_each_wet_cell([&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
                const float x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
                const float y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
                // This return leaves only the lambda, so the walk goes on with the next cell.
                if (!overlaps(x0, x1, y0, y1, lo, hi)) return;
                // Two triangles, a-b-c and b-d-c, share the edge between b and c: six vertices per
                // cell.
                out.insert(out.end(), {engine_of(a), engine_of(b), engine_of(c), engine_of(b), engine_of(d), engine_of(c)});
            });
        }
        return found;
    };
    return w;
}

// The heading of the rotated z axis about y. For a quarter turn w and y are both about 0.707,
// which gives atan2(1, 0), or pi / 2.
float yaw_of(const glm::quat& q) {
    return std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

// Vertical movement is ignored, so bobbing on the spot is not moving. The heading is measured in
// the served plane, like the patch centre.
FoamMotion unit_motion(glm::vec3 v, std::optional<float> prev_yaw, float yaw, float dt) {
    const float speed = std::sqrt(v.x * v.x + v.z * v.z);
    if (speed > 0.5f) return {FoamMotion::Moving, speed, std::atan2(-v.x, -v.z)};
    // The difference is wrapped before the division, so going from 3.1 to -3.1 counts as 0.083 and
    // not 6.2. At dt 0.02 a change of 0.01 is a rate of 0.5 and counts as turning.
    if (prev_yaw && std::fabs(wrap_angle(yaw - *prev_yaw) / dt) > 0.35f) return {FoamMotion::Turning, 0, 0};
    return {};
}

// Flags decide here, not speed, and the low four bits take precedence: 0x11 is Moving. A viewer
// with such a flag but no actual movement gets speed 0, hence a wake that does not grow.
FoamMotion viewer_motion(uint32_t flags, glm::vec3 v) {
    if (flags & 0xFu) return {FoamMotion::Moving, std::sqrt(v.x * v.x + v.z * v.z), std::atan2(-v.x, -v.z)};
    if (flags & 0x30u) return {FoamMotion::Turning, 0, 0};
    return {};
}

void draw_foam(const WaterFoam& foam, const FoamAssets& assets, const std::function<bool(engine::Entity)>& is_water,
               engine::Entity camera, float now, lane::EffectQuads& quads) {
    // One draw per chunk and texture. Patches whose chunk is no longer water are passed over but
    // keep their slot until they expire or are overwritten.
    std::map<std::pair<engine::Entity, bool>, std::vector<size_t>> groups;
    for (size_t i = 0; i < foam.records.size(); ++i)
        if (const auto& r = foam.records[i]; r && is_water(r->chunk)) groups[{r->chunk, r->splash}].push_back(i);
    for (const auto& [key, slots] : groups) {
        const uint32_t start = quads.vertex_count();
        for (size_t i : slots) record_vertices(*foam.records[i], now, quads.vertices);
        const uint32_t end = quads.vertex_count();
        // Skipping an empty range also avoids dividing by zero when the anchor is averaged.
        if (end == start) continue;
        glm::vec3 sum(0.0f);
        for (uint32_t v = start; v < end; ++v) sum += quads.vertices[v].position;
        lane::EffectDrawSpec spec;
        spec.view = camera;
        spec.texture = key.second ? assets.splash.id() : assets.wake.id();
        // The mean of the group's vertex positions gives all its patches one common anchor.
        spec.anchor = sum / float(end - start);
        spec.sort_bias = -10000;
        spec.depth_bias = lane::kFoamDepthBias;
        spec.blend = lane::EffectBlend::Add;
        spec.fog = lane::EffectFog::Off;
        quads.commit_tris(start, std::move(spec));
    }
}

// Emitting in Update and pushing in PostUpdate lets a new patch enter the draw list in the same
// frame, at age 0 and so still fully transparent. The push follows begin_effect_frame and appends
// to the shared quads.
void WaterFxPlugin::build(engine::App& app) {
    app.init_resource<WaterFoam>();
    app.init_resource<lane::EffectQuads>();
    app.add_systems(engine::Startup, engine::system<&setup_water_fx>().after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&emit_water_foam>()
                                        .in_set(WaterFoamSet)
                                        .in_set(schedule::WorldStage::Present));
    app.add_systems(engine::PostUpdate, engine::system<&push_water_foam>()
                                            .in_set(billboard::BillboardPlace)
                                            .after<&lane::begin_effect_frame>());
}

}  // namespace quarnel_world::water_fx
