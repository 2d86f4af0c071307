// The placement spawner over a scripted world: readiness, the map-order walk under its cap,
// retirement of failed models, a WMO with its portal instance and props, and the spawn-work count,
// which never wraps below zero across spawns, retirements and releases; where unwelded doodad hulls
// stand and which shading path a building's liquids take. Also the model forms' budgets.
#include <gtest/gtest.h>

#include <limits>

#include <map>
#include <numbers>
#include <set>
#include <thread>

#include "engine/assets/asset_app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/render/mesh.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/placements/spawner.hpp"
#include "quarnel_world/static_gx/store.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"
#include "quarnel_world/terrain/release.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace {

namespace qt = quarnel_world::terrain;
namespace qp = quarnel_world::placements;
namespace mm = quarnel_world::model_mat;
using quarnel_assets::m2::M2Model;
using quarnel_assets::wmo::WmoModel;

quarnel_assets::model::ModelSubmesh part(size_t vertices) {
    auto s = std::make_shared<quarnel_m2::models::types::RenderSubmesh>();
    s->positions.resize(vertices);
    s->normals.resize(vertices, {0, 1, 0});
    s->uvs.resize(vertices);
    quarnel_assets::model::ModelSubmesh p;
    p.submesh = s;
    return p;
}

// Model loads answered from the stores; the urls named in `failing` report a failed load.
struct ScriptIo final : qt::StreamIo {
    std::map<std::string, engine::UntypedHandle> models;
    std::set<std::string> failing;
    std::map<engine::UntypedAssetId, std::string> urls;
    qt::WdtHandle load_wdt(const std::string&) override { return {}; }
    qt::AdtHandle load_adt(const std::string&) override { return {}; }
    engine::UntypedHandle load_model(qt::ModelKind, const std::string& url) override {
        auto it = models.find(url);
        return it == models.end() ? engine::UntypedHandle{} : it->second;
    }
    engine::LoadState state(engine::UntypedAssetId id) const override {
        auto it = urls.find(id);
        return it != urls.end() && failing.contains(it->second) ? engine::LoadState::Failed : engine::LoadState::Loaded;
    }
};

struct SpawnWorld {
    engine::World w;
    std::shared_ptr<ScriptIo> io = std::make_shared<ScriptIo>();

    SpawnWorld() {
        w.insert_resource(qt::SharedLight{});
        w.insert_resource(qt::StreamIoRes{io});
        w.insert_resource(qt::StreamClock{[] { return std::chrono::nanoseconds(0); }});
        w.init_resource<qt::Placements>();
        w.init_resource<qt::TerrainStreamer>();
        w.init_resource<qt::StreamActivity>();
        w.init_resource<qt::ViewFocus>();
        w.init_resource<qp::ModelForms>();
        w.init_resource<mm::MaterialStore>();
        w.init_resource<engine::Assets<engine::Mesh>>();
        w.init_resource<engine::Assets<M2Model>>();
        w.init_resource<engine::Assets<WmoModel>>();
    }
    qt::Placements& placements() { return *w.res_mut<qt::Placements>(); }
    engine::UntypedHandle m2(const std::string& url, size_t parts = 1) {
        M2Model m;
        for (size_t i = 0; i < parts; ++i) m.submeshes.push_back(part(3));
        auto h = w.res_mut<engine::Assets<M2Model>>()->add(std::move(m)).untyped();
        io->models[url] = h;
        io->urls[h.id()] = url;
        return h;
    }
    void place(uint32_t uid, qt::ModelKind kind, const std::string& url, engine::UntypedHandle model) {
        qt::Placement p;
        p.kind = kind;
        p.url = url;
        p.model = std::move(model);
        placements().by_uid.emplace(uid, std::move(p));
        placements().pending += 1;
    }
    qp::SpawnRun frame() {
        qp::furnish_model_forms(w);
        return qp::spawn_loaded_placements(w);
    }
    // Liquid materials over flat stand-in textures, inserted so that buildings spawn their pools.
    quarnel_world::liquid::LiquidAssets liquids() {
        const auto built = quarnel_world::liquid::build_liquid_assets(
            [](const std::string&) {
                quarnel_formats::BlpMipChain c;
                c.width = c.height = 4;
                for (uint32_t level = 0;; ++level) {
                    const auto [lw, lh] = c.mip_size(level);
                    c.levels.emplace_back(size_t(lw) * lh * 4, 100);
                    if (lw == 1 && lh == 1) break;
                }
                return std::optional<quarnel_formats::BlpMipChain>(std::move(c));
            },
            images, materials);
        w.insert_resource(built);
        return built;
    }
    engine::Assets<engine::Image> images;
    engine::Assets<quarnel_world::liquid::LiquidMaterial> materials;
};

// A single wet cell of still water a yard up.
quarnel_formats::liquid::LiquidMesh one_cell_pool() {
    quarnel_formats::liquid::LiquidMesh pool;
    pool.width = pool.height = 2;
    pool.positions = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    pool.depths = {0.5f, 0.5f, 0.5f, 0.5f};
    pool.cells = {1};
    pool.indices = {0, 1, 2};
    pool.material = 1;
    return pool;
}

TEST(PlacementSpawner, WalksInMapOrderUnderTheSettledCap) {
    SpawnWorld s;
    const auto crate = s.m2("mpq://crate.m2");
    for (uint32_t uid = 200; uid > 0; --uid) s.place(uid, qt::ModelKind::M2, "mpq://crate.m2", crate);
    s.w.res_mut<qt::ViewFocus>()->settled = true;
    EXPECT_EQ(s.frame().spawned, 0u);  // the first attempt asks for the forms
    s.frame();                          // built by this frame's furnish
    auto& pl = s.placements();
    uint32_t spawned = 0;
    for (const auto& [uid, p] : pl.by_uid) {
        EXPECT_EQ(p.done, uid <= 150) << uid;  // the walk is the map's order: lowest ids first
        spawned += p.done;
    }
    EXPECT_EQ(spawned, 150u);
    EXPECT_EQ(pl.pending, 50u);
    const auto second = s.frame();
    EXPECT_EQ(second.spawned, 50u);
    EXPECT_EQ(pl.pending, 0u);
    EXPECT_EQ(s.w.res<qt::StreamActivity>()->placements_spawned, 200u);
    // Every part entity says why it is not in the static-geometry pass (absent here).
    size_t parts = 0;
    for (auto [why] : s.w.query<const qp::EntityPathWhy&>()) {
        EXPECT_STREQ(why.why, "gx-off");
        ++parts;
    }
    EXPECT_EQ(parts, 200u);
    // Nothing pending: the system returns before reading the clock.
    const float ms = s.w.res<qt::StreamActivity>()->spawn_ms;
    s.frame();
    EXPECT_EQ(s.w.res<qt::StreamActivity>()->spawn_ms, ms);
}

TEST(PlacementSpawner, NothingWithoutTheSharedLightBuffer) {
    SpawnWorld s;
    s.w.remove_resource<qt::SharedLight>();
    s.io->failing.insert("mpq://broken.m2");
    s.place(1, qt::ModelKind::M2, "mpq://broken.m2", s.m2("mpq://broken.m2"));
    s.place(2, qt::ModelKind::M2, "mpq://crate.m2", s.m2("mpq://crate.m2"));
    s.frame();
    s.frame();
    EXPECT_EQ(s.placements().pending, 2u);
    EXPECT_FALSE(s.placements().by_uid.at(1).done);
    EXPECT_FALSE(s.placements().by_uid.at(2).done);
}

TEST(PlacementSpawner, WmoPropsRetirementAndPendingNeverUnderflow) {
    SpawnWorld s;
    s.io->failing = {"mpq://broken.m2", "mpq://world/props/p1.m2"};
    s.m2("mpq://world/props/p0.m2", 2);
    s.m2("mpq://world/props/p1.m2");
    s.m2("mpq://world/props/p2.m2");
    WmoModel hut;
    hut.submeshes = {part(4), part(4)};
    hut.submesh_groups = {0, 1};
    hut.groups.resize(2);
    hut.groups[1].liquid_type = 1;
    for (int i = 0; i < 3; ++i) {
        quarnel_formats::models::wmo::root::WmoDoodad d;
        d.name = "World\\Props\\P" + std::to_string(i) + ".mdx";
        d.rotation = {0, 0, 0, 1};
        hut.doodads.push_back(d);
    }
    hut.doodad_sets = {{0, 3}};
    hut.doodad_groups = {std::make_shared<const std::vector<uint16_t>>(std::vector<uint16_t>{1})};
    quarnel_m2::models::records::WmoLight omni, spot;
    spot.kind = 2;
    hut.lights = {spot, omni};
    hut.group_lights = {{1}, {}};
    hut.wmo_id = 7;  // named by an id: a portal instance without a portal graph
    const auto wmo = s.w.res_mut<engine::Assets<WmoModel>>()->add(std::move(hut)).untyped();
    s.place(1, qt::ModelKind::M2, "mpq://broken.m2", s.io->models["mpq://broken.m2"] = s.m2("mpq://broken.m2"));
    s.place(2, qt::ModelKind::Wmo, "mpq://hut.wmo", wmo);
    auto& pl = s.placements();
    ASSERT_EQ(pl.pending, 2u);

    s.frame();  // retires 1 and asks for the WMO's forms
    EXPECT_EQ(pl.pending, 1u);
    s.frame();  // the WMO spawns and resolves its props
    EXPECT_TRUE(pl.by_uid.at(1).done);
    EXPECT_TRUE(pl.by_uid.at(1).retired);
    auto& hutp = pl.by_uid.at(2);
    ASSERT_TRUE(hutp.done);
    ASSERT_EQ(hutp.props.size(), 3u);
    EXPECT_EQ(pl.pending, 3u);  // the props, all waiting for their forms
    for (int i = 0; i < 3; ++i) s.frame();
    EXPECT_EQ(pl.pending, 0u);
    for (const auto& prop : hutp.props) EXPECT_TRUE(prop.done);

    // The portal instance stands for the building; its light with a room carries the room.
    ASSERT_TRUE(hutp.portal);
    const auto* inst = s.w.get<quarnel_world::wmo_portal::WmoPortalInstance>(*hutp.portal);
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst->group_liquid, (std::vector<uint8_t>{255, 2}));  // code 15 names no liquid
    size_t lights = 0, rooms = 0;
    for (auto [l] : s.w.query<const quarnel_world::lighting::global_light::WorldPointLight&>()) {
        ++lights;
        EXPECT_FLOAT_EQ(l.range, 48.0f);
    }
    for (auto [r] : s.w.query<const quarnel_world::lighting::global_light::LightRooms&>()) {
        ++rooms;
        EXPECT_EQ(r.groups, (std::vector<uint16_t>{0}));
    }
    EXPECT_EQ(lights, 1u);  // the spot light is skipped but keeps its index
    EXPECT_EQ(rooms, 1u);
    // Prop 0 (two parts) and prop 2 spawned; prop 1 was retired.
    size_t prop_parts = 0;
    for (auto [o] : s.w.query<const quarnel_world::wmo_portal::pick::WorldObject&>())
        prop_parts += o.detail.find("WMO prop \u00b7 sky-lit") != std::string::npos;
    EXPECT_EQ(prop_parts, 3u);

    // Releases after everything is done, twice over, and a release of unspawned work with the
    // count already at zero: the count stays at zero.
    qt::StreamActivity activity;
    const auto owned = hutp.entities;
    qt::release_placement(s.w, pl, 2, activity);
    qt::release_placement(s.w, pl, 2, activity);
    qt::release_placement(s.w, pl, 1, activity);
    EXPECT_EQ(pl.pending, 0u);
    for (auto e : owned) EXPECT_FALSE(s.w.alive(e));
    s.place(3, qt::ModelKind::M2, "mpq://never.m2", {});
    pl.pending = 0;
    pl.by_uid.at(3).props.resize(4);
    qt::release_placement(s.w, pl, 3, activity);
    EXPECT_EQ(pl.pending, 0u);
    EXPECT_EQ(qp::open_work(qt::Placement{}), 1u);
}

// An interior-lit prop whose model spawns nothing but its animation host holds its probe slot on
// that host: the placement gains the host alone, no empty entity beside it.
TEST(PlacementSpawner, AnInteriorPropsSlotGoesOnItsFirstEntityTheHostIncluded) {
    namespace pp = quarnel_world::lighting::prop_probes;
    SpawnWorld s;
    s.w.init_resource<pp::PropProbes>();
    pp::install_slot_hooks(s.w);
    M2Model lamp;
    lamp.submeshes.emplace_back();  // a part without geometry: it spawns no entity
    lamp.joints.resize(1);
    lamp.animations.emplace();
    lamp.animations->global_bones.resize(1);  // a moving rig: the model gets a host
    const auto h = s.w.res_mut<engine::Assets<M2Model>>()->add(std::move(lamp)).untyped();
    s.io->models["mpq://world/props/lamp.m2"] = h;
    s.io->urls[h.id()] = "mpq://world/props/lamp.m2";
    WmoModel hall;
    quarnel_formats::models::wmo::root::WmoDoodad d;
    d.name = "World\\Props\\Lamp.mdx";
    d.rotation = {0, 0, 0, 1};
    hall.doodads = {d};
    hall.doodad_sets = {{0, 1}};
    hall.lights.resize(1);
    hall.doodad_bases.resize(1);
    hall.doodad_bases[0].lights = std::vector<uint16_t>{0};
    hall.doodad_bases[0].capped_colour = {0.25f, 0.5f, 0.75f};
    s.place(1, qt::ModelKind::Wmo, "mpq://hall.wmo", s.w.res_mut<engine::Assets<WmoModel>>()->add(std::move(hall)).untyped());
    auto& hallp = s.placements().by_uid.at(1);
    for (int i = 0; i < 8 && !(hallp.done && hallp.props.size() == 1 && hallp.props[0].done); ++i) s.frame();
    ASSERT_TRUE(hallp.done);
    ASSERT_EQ(hallp.props.size(), 1u);
    ASSERT_TRUE(hallp.props[0].done);
    ASSERT_TRUE(hallp.props[0].light.lit);

    std::vector<engine::Entity> holders;
    for (auto [e, slot] : s.w.query<engine::Entity, const pp::PropProbeSlot&>()) holders.push_back(e);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_TRUE(s.w.get<quarnel_world::doodad_anim::DoodadAnimHost>(holders[0])) << "the slot is held by the host";
    size_t prop_entities = 0;
    for (auto e : hallp.entities)
        if (const auto* o = s.w.get<quarnel_world::wmo_portal::pick::WorldObject>(e); o && o->detail.find("WMO prop") != std::string::npos)
            ++prop_entities;
    EXPECT_EQ(prop_entities, 1u) << "no entity beside the host";
    EXPECT_EQ(s.w.res<pp::PropProbes>()->live(), 1u);
}

// Only a building with a portal graph or a WMO id stands for rooms; without one its liquids,
// lights and props belong to no room and the static-geometry pass has no cell to file them under.
TEST(PlacementSpawner, APortalInstanceOnlyForPortalsOrAWmoId) {
    namespace wp = quarnel_world::wmo_portal;
    struct Case {
        const char* name;
        bool portals;
        uint32_t wmo_id;
        bool instance, part_vis;
    };
    const Case cases[] = {
        {"no portals, id 0", false, 0, false, false},
        {"no portals, id 9", false, 9, true, false},
        {"portals, id 0", true, 0, true, true},
    };
    for (const bool gx : {false, true})
        for (const auto& c : cases) {
            SpawnWorld s;
            s.liquids();
            if (gx) s.w.init_resource<quarnel_world::static_gx::StaticGx>();
            s.m2("mpq://world/props/p0.m2");
            WmoModel m;
            m.wmo_id = c.wmo_id;
            if (c.portals) {
                m.portals.resize(1);
                m.portal_refs.resize(1);
            }
            m.submeshes = {part(4), part(4)};
            m.submesh_groups = {0, 1};
            m.groups.resize(2);
            m.liquids = {std::nullopt, one_cell_pool()};
            quarnel_formats::models::wmo::root::WmoDoodad d;
            d.name = "World\\Props\\P0.mdx";
            d.rotation = {0, 0, 0, 1};
            m.doodads = {d};
            m.doodad_sets = {{0, 1}};
            m.doodad_groups = {std::make_shared<const std::vector<uint16_t>>(std::vector<uint16_t>{1})};
            m.lights.resize(1);  // an omni light that group 0 names
            m.group_lights = {{0}, {}};
            s.place(1, qt::ModelKind::Wmo, "mpq://hall.wmo", s.w.res_mut<engine::Assets<WmoModel>>()->add(std::move(m)).untyped());
            for (int i = 0; i < 4; ++i) s.frame();
            const auto& hall = s.placements().by_uid.at(1);
            ASSERT_TRUE(hall.done && hall.props.size() == 1 && hall.props[0].done) << c.name;
            EXPECT_EQ(hall.portal.has_value(), c.instance) << c.name;
            EXPECT_EQ(s.w.query<const wp::WmoPortalInstance&>().count(), c.instance ? 1u : 0u) << c.name;
            size_t parts = 0, parts_tied = 0, surfaces = 0, surfaces_tied = 0, props = 0, props_tied = 0, props_exterior = 0;
            for (auto e : hall.entities) {
                const auto* o = s.w.get<wp::pick::WorldObject>(e);
                const bool tied = s.w.has<wp::WmoGroupVis>(e);
                if (s.w.has<quarnel_world::liquid::LiquidSurface>(e)) {
                    ++surfaces;
                    surfaces_tied += tied;
                    const auto* info = s.w.get<quarnel_world::liquid::WaterChunkInfo>(e);
                    ASSERT_TRUE(info && info->pool) << c.name;
                    EXPECT_EQ(info->pool->room.instance, hall.portal.value_or(engine::Entity::PLACEHOLDER)) << c.name;
                } else if (o && o->is_wmo && s.w.has<qp::EntityPathWhy>(e)) {
                    ++parts;
                    parts_tied += tied;
                } else if (o && o->detail.find("WMO prop") != std::string::npos) {
                    ++props;
                    props_tied += tied;
                    props_exterior += s.w.has<wp::exterior_cull::ExteriorScene>(e);
                }
            }
            EXPECT_EQ(surfaces, 1u) << c.name;
            EXPECT_EQ(surfaces_tied, c.instance ? 1u : 0u) << c.name;
            EXPECT_TRUE(props > 0 || (gx && c.instance)) << c.name << ": only the pass takes a prop's parts";
            EXPECT_EQ(props_tied, c.instance ? props : 0u) << c.name;
            EXPECT_EQ(props_exterior, c.instance ? props : 0u) << c.name;
            size_t rooms = 0;
            for (auto [r] : s.w.query<const quarnel_world::lighting::global_light::LightRooms&>()) {
                ++rooms;
                EXPECT_EQ(r.groups, (std::vector<uint16_t>{0})) << c.name;
            }
            EXPECT_EQ(rooms, c.instance ? 1u : 0u) << c.name;
            if (!gx) {
                EXPECT_EQ(parts, 2u) << c.name;
                EXPECT_EQ(parts_tied, c.part_vis ? 2u : 0u) << c.name;
            } else {
                const auto& pass = *s.w.res<quarnel_world::static_gx::StaticGx>();
                EXPECT_EQ(pass.declines[4], c.instance ? 0u : 1u) << c.name << ": the prop without a building's instance";
                for (auto e : hall.entities) {
                    const auto* o = s.w.get<wp::pick::WorldObject>(e);
                    const auto* why = s.w.get<qp::EntityPathWhy>(e);
                    if (o && o->is_wmo && why && !c.instance) {
                        EXPECT_STREQ(why->why, "gx-off") << c.name;
                    }
                }
            }
        }
}

// With hull welding off a doodad's collider is built from data already placed in the world, so it
// stands where the model does, however the placement is turned and moved.
TEST(PlacementSpawner, UnweldedDoodadHullStandsWhereItsModelIs) {
    engine::env::ScopedEnv env({{"QUARNEL_NO_HULL_WELD", "1"}});
    SpawnWorld s;
    s.w.insert_resource(engine::TaskPools{});
    s.w.init_resource<quarnel_world::collision::CollisionWorld>();
    s.w.init_resource<quarnel_world::collision::ColliderEpoch>();
    M2Model rock;
    rock.submeshes.push_back(part(3));
    // A 2 × 2 slab one yard up, in the model's own axes.
    rock.collision = quarnel_formats::models::collision::CollisionMesh{{{0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {2, 2, 1}},
                                                                      {0, 1, 2, 1, 3, 2}};
    const auto h = s.w.res_mut<engine::Assets<M2Model>>()->add(std::move(rock)).untyped();
    s.place(1, qt::ModelKind::M2, "mpq://rock.m2", h);
    auto& t = s.placements().by_uid.at(1).transform;
    t.rotation = glm::angleAxis(float(std::numbers::pi / 2), glm::vec3(0, 1, 0));
    t.translation = {300, 5, -400};
    s.frame();
    s.frame();
    ASSERT_TRUE(s.placements().by_uid.at(1).done);
    namespace col = quarnel_world::terrain_stream::collider;
    for (int i = 0; i < 2000; ++i) {
        bool built = true;
        for (auto [pc] : s.w.query<const col::PendingCollider&>()) built = built && pc.task && pc.task->finished();
        if (built) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    col::finish_colliders(s.w);
    // The slab's middle, (1, 1, 1) in the model, is (-1, 1, -1) in engine axes, placed by the turn.
    const glm::vec3 middle = t.translation + t.rotation * glm::vec3(-1, 1, -1);
    const auto hit = quarnel_world::collision::cast_ray_normal(*s.w.res<quarnel_world::collision::CollisionWorld>(),
                                                               middle + glm::vec3(0, 10, 0), {0, -1, 0}, 20.0f, {},
                                                               [](engine::Entity) { return true; });
    ASSERT_TRUE(hit) << "a ray down at the model's slab meets its collider";
    EXPECT_NEAR(hit->distance, 10.0f, 1e-3f);
}

// A building's liquid takes the interior path when the root's record of its group marks it
// indoors (neither exterior nor exterior-lit), whatever the group file's header says; a group the
// root has no record of is outdoors.
TEST(PlacementSpawner, WmoLiquidsTakeTheRootsInteriorFlag) {
    SpawnWorld s;
    const auto liquids = s.liquids();
    const auto pool = one_cell_pool();
    WmoModel hall;
    hall.submeshes = {part(4)};
    hall.submesh_groups = {0};
    hall.groups.resize(3);
    hall.liquids.assign(3, pool);
    hall.material_colors = {{0, 0, 0}, {0.25f, 0.5f, 0.75f}};
    namespace root = quarnel_formats::models::wmo::root;
    // Group 0: indoors by its header, exterior by the root; group 1: indoors by the root alone;
    // group 2: indoors by its header, without a root record.
    hall.groups[0].flags = 0x2000;
    hall.groups[2].flags = 0x2000;
    // The pools' floors come from the root's records too, not from the group files' own bounds.
    hall.group_infos = {root::WmoGroupInfo{0x08, {-5, -5, -2}, {5, 5, 3}, false, false},
                        root::WmoGroupInfo{0, {-5, -5, -7}, {5, 5, 3}, true, false}};
    for (auto& group : hall.groups) group.bounds_min = {-1, -1, 10}, group.bounds_max = {1, 1, 12};
    s.place(1, qt::ModelKind::Wmo, "mpq://hall.wmo", s.w.res_mut<engine::Assets<WmoModel>>()->add(std::move(hall)).untyped());
    s.frame();
    s.frame();
    ASSERT_TRUE(s.placements().by_uid.at(1).done);
    std::vector<engine::Entity> surfaces;
    for (auto e : s.placements().by_uid.at(1).entities)
        if (s.w.has<quarnel_world::liquid::LiquidSurface>(e)) surfaces.push_back(e);
    ASSERT_EQ(surfaces.size(), 3u);
    using quarnel_world::liquid::LiquidPath;
    const LiquidPath want[] = {LiquidPath::WmoExterior, LiquidPath::WmoInterior, LiquidPath::WmoExterior};
    for (size_t g = 0; g < 3; ++g) {
        const auto* m = s.w.get<engine::MeshMaterial3d<quarnel_world::liquid::LiquidMaterial>>(surfaces[g]);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->h.id(), liquids.material(quarnel_formats::liquid::LiquidKind::Still, want[g], false)->id()) << g;
        const auto* mesh = s.w.res<engine::Assets<engine::Mesh>>()->get(s.w.get<engine::Mesh3d>(surfaces[g])->h.id());
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->has(engine::mesh_attr::COLOR.id), want[g] == LiquidPath::WmoInterior)
            << g << ": only indoor water takes its material's tint";
    }
    const float floors[] = {-2.0f, -7.0f, -std::numeric_limits<float>::infinity()};
    for (size_t g = 0; g < 3; ++g) {
        const auto* info = s.w.get<quarnel_world::liquid::WaterChunkInfo>(surfaces[g]);
        ASSERT_TRUE(info && info->pool) << g;
        EXPECT_EQ(info->pool->floor_z, floors[g]) << g << ": the pool's floor is its root record's lowest corner";
    }
}

TEST(PlacementSpawner, FormsBuildUnderTheVertexBudget) {
    engine::Assets<engine::Mesh> meshes;
    std::vector<quarnel_assets::model::ModelSubmesh> parts;
    for (int i = 0; i < 5; ++i) parts.push_back(part(6000));
    qp::ModelForms forms;
    const qp::ModelKey big{0, engine::UntypedAssetId{1, 1, 0}}, small{0, engine::UntypedAssetId{1, 2, 0}};
    // ensure_now stops at the budget too: three parts (the third crosses it), the rest later.
    EXPECT_EQ(forms.ensure_now(big, qp::kStaticForm, parts, meshes), 3u);
    EXPECT_FALSE(forms.static_meshes(big));
    uint64_t vertices = 0;
    EXPECT_EQ(qp::build_entry(forms.entries.at(big), qp::kStaticForm, parts, meshes, std::nullopt, vertices), 2u);
    ASSERT_TRUE(forms.static_meshes(big));
    EXPECT_EQ(forms.static_meshes(big)->size(), 5u);
    EXPECT_TRUE(forms.require(big, qp::kStaticForm, 5));  // built: ready at once, nothing rebuilt
    EXPECT_FALSE(forms.require(big, qp::kSkinnedForm, 5));
    // A count limit stops before the next form.
    qp::FormEntry e;
    vertices = 0;
    EXPECT_EQ(qp::build_entry(e, qp::kStaticForm | qp::kSkinnedForm, parts, meshes, 1u, vertices), 1u);
    EXPECT_EQ(e.static_forms.size(), 1u);
    EXPECT_TRUE(e.skinned_forms.empty());
    // Priority only ever lowers; a new entry starts at 0.
    EXPECT_FALSE(forms.require(small, qp::kStaticForm, 40));
    EXPECT_EQ(forms.entries.at(small).priority, 0);
    forms.require(small, qp::kStaticForm, -3);
    EXPECT_EQ(forms.entries.at(small).priority, -3);
    forms.forget(small);
    forms.forget(small);
    EXPECT_FALSE(forms.entries.contains(small));
}

TEST(PlacementSpawner, AModelItsStoreReportsChangedOrGoneDropsItsForms) {
    engine::World w;
    w.init_resource<qp::ModelForms>();
    w.init_resource<engine::Assets<engine::Mesh>>();
    auto& m2s = w.init_resource<engine::Assets<M2Model>>();
    const auto kept = m2s.add(M2Model{}), changed = m2s.add(M2Model{}), gone = m2s.add(M2Model{});
    auto& forms = *w.res_mut<qp::ModelForms>();
    for (const auto& h : {kept, changed, gone}) forms.entries[{0, h.id().untyped()}].built = qp::kStaticForm;
    engine::asset_upkeep<M2Model>(w);  // the additions: nothing is forgotten for them
    qp::furnish_model_forms(w);
    EXPECT_EQ(forms.entries.size(), 3u);
    m2s.get_mut(changed.id());
    m2s.remove(gone.id());
    engine::asset_upkeep<M2Model>(w);
    qp::furnish_model_forms(w);
    EXPECT_TRUE(forms.entries.contains({0, kept.id().untyped()}));
    EXPECT_FALSE(forms.entries.contains({0, changed.id().untyped()})) << "a modified model is built again";
    EXPECT_FALSE(forms.entries.contains({0, gone.id().untyped()}));
}

TEST(PlacementSpawner, BoundsPrioritiesAndTheFadeNearSetting) {
    quarnel_m2::models::bounds::M2Bounds b;
    EXPECT_FALSE(qp::m2_anim_bound(std::nullopt));
    EXPECT_FALSE(qp::m2_anim_bound(b));  // a point
    b.bbox_min = {0, 0, 0};
    b.bbox_max = {0, 0, 4};  // flat along two axes, extended along game z (engine y)
    const auto box = qp::m2_anim_bound(b);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->center, glm::vec3(0, 2, 0));
    EXPECT_EQ(box->half, glm::vec3(0, 2, 0));
    // Tile (32, 32) holds engine (0, 0, 0): game (0, 0).
    EXPECT_EQ(qp::form_priority({0, 0, 0}, {32, 32}), 16);
    EXPECT_EQ(qp::form_priority({0, 0, 0}, {30, 33}), 48);
    const auto t = qp::parse_fade_near(" 10, 20 ,5, 9");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->point, glm::vec2(-20, -10));
    EXPECT_EQ(t->radius, 5.0f);
    EXPECT_FALSE(qp::parse_fade_near("10,20"));
    EXPECT_FALSE(qp::parse_fade_near("10,x,5"));
}

TEST(PlacementSpawner, AnAnimatedM2AsksForSkinnedFormsOnlyOutsideACaptureRun) {
    M2Model still, animated;
    animated.joints.resize(1);
    animated.animations.emplace();
    animated.animations->global_bones.resize(1);
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        uint32_t still, animated;
    };
    const Case cases[] = {
        {{}, qp::kStaticForm, qp::kStaticForm | qp::kSkinnedForm},
        {{{"QUARNEL_CAPTURE", "1"}}, qp::kStaticForm, qp::kStaticForm},
        {{{"QUARNEL_CAPTURE", ""}}, qp::kStaticForm, qp::kStaticForm},  // set, even empty
    };
    for (const auto& c : cases) {
        engine::env::ScopedEnv env(c.env);
        EXPECT_EQ(qp::wanted_forms(still), c.still) << c.env.size();
        EXPECT_EQ(qp::wanted_forms(animated), c.animated) << (c.env.empty() ? "unset" : c.env[0].second);
    }
}

TEST(PlacementSpawner, AnM2WithAStillStandClipAsksForTheStaticFormOnly) {
    // A torch whose stand clip holds its rest pose has clips but nothing that moves: no skinned twin.
    struct Case {
        const char* name;
        size_t clips;
        std::optional<size_t> moving_stand;
        size_t global_bones, joints;
        uint32_t want;
    };
    const Case cases[] = {
        {"still stand clip", 2, std::nullopt, 0, 1, qp::kStaticForm},
        {"moving stand clip", 2, 1, 0, 1, qp::kStaticForm | qp::kSkinnedForm},
        {"moving stand clip past the clip list", 2, 2, 0, 1, qp::kStaticForm},
        {"still stand clip, a global-sequence bone", 2, std::nullopt, 1, 1, qp::kStaticForm | qp::kSkinnedForm},
        {"moving stand clip, no joints", 2, 0, 0, 0, qp::kStaticForm},
    };
    for (const Case& c : cases) {
        M2Model m;
        m.joints.resize(c.joints);
        m.animations.emplace();
        m.animations->clips.resize(c.clips);  // clip 0 carries the stand id 0
        m.animations->moving_stand = c.moving_stand;
        m.animations->global_bones.resize(c.global_bones);
        EXPECT_EQ(qp::wanted_forms(m), c.want) << c.name;
    }
}

}  // namespace

namespace {

TEST(PlacementSpawner, WmoRecordSplitsDoodadAndNameSets) {
    engine::World w;
    qt::Placements p;
    qt::register_wmo(w, p, {"World\\Hut.wmo", {1, 2, 3}, {0, 180, 0}, 9, 2u | 5u << 16});
    ASSERT_TRUE(p.by_uid.contains(9));
    EXPECT_EQ(p.by_uid.at(9).doodad_set, 2u);
    EXPECT_EQ(p.by_uid.at(9).name_set, 5u);
    qt::register_wmo(w, p, {"World\\Hut.wmo", {1, 2, 3}, {0, 180, 0}, 9, 2u | 5u << 16});
    EXPECT_EQ(p.by_uid.at(9).refs, 2u);
    EXPECT_EQ(p.pending, 1u);
}

}  // namespace
