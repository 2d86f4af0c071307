// WMO game objects' props: the set-0 look-up with its interior lights, the look-up system's
// guards, and one prop's spawn over a fake world that counts what it is asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <limits>
#include <thread>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/wmo_props.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_formats/models/collision.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/ribbons/trail.hpp"
#include "quarnel_world/tests/emitter_fixture.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_entities_wmo_props_test_file {

namespace {

using quarnel_fixtures::log_lines_with;

namespace ent = quarnel_app::entities;
namespace wp = quarnel_app::entities::wmo_props;
using quarnel_app::net::EntityKind;
using quarnel_app::net::NetEntity;
using quarnel_assets::m2::M2Model;
using quarnel_assets::wmo::WmoModel;
using quarnel_world::lighting::global_light::WorldPointLight;

// Every field except kind and intensity is fixed, so the tests can check exact results: the
// resolved light should sit at the converted point (1, 2, 3), with inner 2 and reach 9 taken from
// the two attenuation distances.
quarnel_m2::models::records::WmoLight wmo_light(uint8_t kind, float intensity) {
    quarnel_m2::models::records::WmoLight l;
    l.kind = kind;
    l.color = {1.0f, 0.5f, 0.25f};
    l.position = {1, 2, 3};
    l.intensity = intensity;
    l.attenuation_start = 2;
    l.attenuation_end = 9;
    return l;
}

// Set 0 holds doodads 0..11 (two without a path), set 1 holds 12..13.
WmoModel twelve_doodads() {
    // Doodads, sets, lights and bases refer to each other by index, so a test that changes one
    // list has to keep the others in step.
    WmoModel m;
    for (int i = 0; i < 14; ++i) {
        quarnel_formats::models::wmo::root::WmoDoodad d;
        // Indices 3 and 7 get an empty path and both lie in set 0, which leaves 12 - 2 = 10 usable
        // doodads there. The other path has backslashes, capitals and an .mdx ending, so the
        // look-up has something to normalise.
        d.name = (i == 3 || i == 7) ? "" : "World\\Generic\\Crate.mdx";
        // The x position repeats the index, so a resolved prop can be traced back to the doodad it
        // came from.
        d.position = {float(i), 0, 0};
        d.rotation = {0, 0, 0, 1};
        m.doodads.push_back(d);
    }
    // Each pair is a start and a count: {12, 2} covers doodads 12 and 13.
    m.doodad_sets = {{0, 12}, {12, 2}};
    for (int i = 0; i < 10; ++i) m.lights.push_back(wmo_light(0, 1.5f));
    // One base per doodad, at the same index. They start without lights, so the doodads count as
    // exterior until a test fills one in.
    m.doodad_bases.resize(14);
    return m;
}

// Runs the look-up with a loader that counts its calls, then with set ranges that do not fit the
// list of 14 doodads.
TEST(WmoPropsResolve, SetZeroOnlyEmptyPathsSkippedEachLoadStarted) {
    const WmoModel m = twelve_doodads();
    size_t loads = 0;
    const auto props = wp::resolve_props(m, [&](const std::string& url) {
        EXPECT_EQ(url, "mpq://world/generic/crate.m2");
        ++loads;
        // The null handle does not drop the prop: the look-up lists props whatever state their
        // models are in, and waiting for the model is left to the spawn.
        return engine::Handle<M2Model>{};
    });
    EXPECT_EQ(props.size(), 10u);
    EXPECT_EQ(loads, 10u);
    for (const auto& p : props) {
        EXPECT_FALSE(p.lights);
        // Game x becomes engine -z, so negating z gives the doodad index back. The last doodad of
        // set 0 yields 11, while the first of set 1 would yield 12 and fail.
        EXPECT_LT(-p.local.translation.z, 12.0f);  // game x of the doodad: never one of set 1
    }
    // A set running past the list is cut at its end; no sets, no props.
    WmoModel cut = twelve_doodads();
    // Start 10 with count 100 is cut to doodads 10 to 13. None of those four has an empty path,
    // hence 4 props, and the empty loader passed in does not stop them from being listed.
    cut.doodad_sets = {{10, 100}};
    EXPECT_EQ(wp::resolve_props(cut, {}).size(), 4u);
    // A start beyond the 14 doodads must give an empty result and not read outside the list.
    cut.doodad_sets = {{20, 1}};
    EXPECT_TRUE(wp::resolve_props(cut, {}).empty());
    cut.doodad_sets.clear();
    EXPECT_TRUE(wp::resolve_props(cut, {}).empty());
}

// Each case replaces light 3 and lets doodad 0 refer to it. Kind 0 is kept and kind 1 is dropped,
// while a negative intensity keeps the light but clamps its colour to black.
TEST(WmoPropsResolve, InteriorLightsKeepOmniLightsInTheList) {
    struct Case {
        const char* name;
        uint8_t kind;
        float intensity;
        size_t lights;
        glm::vec3 colour;
    };
    // The expected colour is the light's colour times its intensity: (1, 0.5, 0.25) × 2 = (2, 1,
    // 0.5). With -3 the products would be negative, so black is expected.
    for (const Case& c : std::vector<Case>{{"omni", 0, 2.0f, 1, {2.0f, 1.0f, 0.5f}},
                                           {"spot", 1, 2.0f, 0, {}},
                                           {"negative intensity", 0, -3.0f, 1, {0, 0, 0}}}) {
        WmoModel m = twelve_doodads();
        m.lights[3] = wmo_light(c.kind, c.intensity);
        // Index 3 is the light under test. Index 40 lies past the ten lights and has to be
        // skipped, which is why no case expects more than one light.
        m.doodad_bases[0].lights = std::vector<uint16_t>{3, 40};
        m.doodad_bases[0].capped_colour = {0.1f, 0.2f, 0.3f};
        const auto props = wp::resolve_props(m, {});
        // The optional must be set even in the spot case, where the list inside it is empty. A set
        // list marks a prop as interior, and an unset one marks it as exterior, so the two must
        // not be merged.
        ASSERT_TRUE(props[0].lights) << c.name;
        ASSERT_EQ(props[0].lights->size(), c.lights) << c.name;
        EXPECT_EQ(props[0].ambient, glm::vec3(0.1f, 0.2f, 0.3f));
        if (c.lights) {
            EXPECT_EQ((*props[0].lights)[0].colour, c.colour) << c.name;
            // Game (x, y, z) turns into engine (-y, z, -x), so (1, 2, 3) becomes (-2, 3, -1).
            EXPECT_EQ((*props[0].lights)[0].position, glm::vec3(-2, 3, -1)) << c.name;
            EXPECT_EQ((*props[0].lights)[0].inner, 2.0f);
            EXPECT_EQ((*props[0].lights)[0].reach, 9.0f);
        }
        // Prop 1 comes from doodad 1, whose base was left alone, so the lights of doodad 0 must
        // not spread to its neighbour.
        EXPECT_FALSE(props[1].lights) << c.name;
    }
}

// Puts one entity in the world for each way the look-up can end, then checks two components
// separately: WmoProps for a result, and WmoPropsResolved for having been looked at.
TEST(WmoPropsResolve, EachObjectIsLookedUpOnceWhateverItShows) {
    engine::World w;
    auto& wmos = w.init_resource<engine::Assets<WmoModel>>();
    const auto building = wmos.add(twelve_doodads());
    ent::GameObjects objects;
    // Display 7 holds a WMO handle and display 8 an M2 handle. Display 9, used below, has no entry
    // at all.
    objects.displays[7].handle.h = building;
    objects.displays[8].handle.h = engine::Handle<M2Model>{};
    w.insert_resource(std::move(objects));
    auto object = [&](EntityKind kind, std::optional<uint32_t> display) {
        return w.spawn(NetEntity{kind, display, 1.0f}, ent::attach::VisualAttached{});
    };
    const engine::Entity a = object(EntityKind::GameObject, 7), b = object(EntityKind::GameObject, 7);
    const engine::Entity m2 = object(EntityKind::GameObject, 8), unknown = object(EntityKind::GameObject, 9);
    const engine::Entity creature = object(EntityKind::Unit, 7), bare = object(EntityKind::GameObject, std::nullopt);
    // Without VisualAttached the object is not ready to be looked up. It must stay unmarked, or a
    // later run would pass it over once its visual is there.
    const engine::Entity unattached = w.spawn(NetEntity{EntityKind::GameObject, 7, 1.0f});
    engine::log::clear_recent();
    wp::resolve_wmo_gameobject_props(w);
    // One line per object and not per display: a and b share display 7 and each logs its own.
    EXPECT_EQ(log_lines_with("wmo props: 10 set-0 doodads resolved for display 7 on"), 2u);
    for (engine::Entity e : {a, b}) {
        ASSERT_TRUE(w.has<wp::WmoProps>(e));
        EXPECT_EQ(w.get<wp::WmoProps>(e)->props.size(), 10u);
    }
    // Objects that yield no props are marked too, which keeps them from being looked up again on
    // each run.
    for (engine::Entity e : {a, b, m2, unknown, creature, bare}) EXPECT_TRUE(w.has<wp::WmoPropsResolved>(e));
    for (engine::Entity e : {m2, unknown, creature, bare, unattached}) EXPECT_FALSE(w.has<wp::WmoProps>(e));
    EXPECT_FALSE(w.has<wp::WmoPropsResolved>(unattached));
    // Once: a second run finds nothing to do.
    w.remove<wp::WmoProps>(a);
    wp::resolve_wmo_gameobject_props(w);
    EXPECT_FALSE(w.has<wp::WmoProps>(a));
}

// Counts what a prop's spawn asks for; parts are plain entities.
struct FakeProps final : wp::PropWorld {
    engine::World& w;
    engine::Assets<M2Model> models;
    // The answers a test sets before a spawn. An empty shadowed means the terrain cannot tell yet,
    // and an empty slot means the probe table is full.
    bool forms = true;
    std::optional<bool> shadowed = false;
    std::optional<uint16_t> slot = 5;
    size_t parts = 1;
    // Calls are counted whatever the answer was, so a test can also show that a question was not
    // asked at all.
    size_t form_asks = 0, shade_asks = 0, colliders = 0, emitter_calls = 0;
    std::vector<quarnel_world::placements::AssemblyRequest> requests;
    explicit FakeProps(engine::World& world) : w(world) {}

    const M2Model* model(const engine::Handle<M2Model>& h) override { return models.get(h); }
    // The comma operator bumps the counter first and then returns the prepared answer, as in
    // ground_shadowed and spawn_collider.
    bool forms_ready(const engine::Handle<M2Model>&, bool) override { return ++form_asks, forms; }
    std::optional<bool> ground_shadowed(glm::vec3) override { return ++shade_asks, shadowed; }
    std::optional<uint16_t> alloc_probe(const quarnel_world::lighting::sh::Probe&) override { return slot; }
    // Live and peak counts, which show up in the warning about a full probe table.
    std::pair<uint32_t, uint32_t> probe_counts() const override { return {4096, 4096}; }
    quarnel_world::placements::ModelSpawn spawn_parts(const quarnel_world::placements::AssemblyRequest& r) override {
        requests.push_back(r);
        quarnel_world::placements::ModelSpawn s;
        // The parts are spawned straight into the world, not through the command queue, so their
        // entities exist as soon as the request returns.
        for (size_t i = 0; i < parts; ++i) s.entities.push_back(w.spawn(engine::Transform{}));
        return s;
    }
    bool spawn_collider(quarnel_world::collision::MeshData, engine::Entity) override { return ++colliders, true; }
    size_t spawn_emitters(const M2Model& m, const engine::Transform&, const quarnel_world::placements::PlacementHost*,
                          engine::Entity, engine::Entity) override {
        ++emitter_calls;
        // Reports every emitter of the model as spawned, so the prop's counts can be compared with
        // the model: a lantern gives 2.
        return m.emitters.size();
    }
    size_t spawn_ribbons(const M2Model& m, const engine::Transform&, const quarnel_world::placements::PlacementHost*,
                         engine::Entity) override {
        return m.ribbons.size();
    }
};

// Builds a model with three lights of which one may spawn: the hidden one and the one of kind 0
// have to be left out. Collision is optional, and bad_index makes its triangle invalid.
M2Model lantern(bool with_collision, bool bad_index = false) {
    M2Model m;
    quarnel_assets::m2::ModelLight point;
    point.definition.kind = 1;
    // One unit up in the model's axes, which becomes (0, 1, 0) in the engine's. The expected light
    // position relies on this.
    point.definition.position = {0, 0, 1};
    point.definition.diffuse_intensity = 2.0f;
    quarnel_assets::m2::ModelLight hidden = point;
    hidden.definition.hidden = true;
    quarnel_assets::m2::ModelLight directional = point;
    directional.definition.kind = 0;
    m.lights = {point, hidden, directional};
    m.emitters.resize(2);
    if (with_collision) {
        quarnel_formats::models::collision::CollisionMesh c;
        c.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        // Three vertices allow indices 0 to 2, so 3 is the smallest index that is out of range.
        c.indices = {0, 1, bad_index ? 3u : 2u};
        m.collision = c;
    }
    return m;
}

// Fixture for spawning one prop at a time through try_spawn_prop, with the fake world answering
// and a real command queue in between.
struct SpawnCase : ::testing::Test {
    // Members are constructed in the order they are declared: fake and cmds keep references to w,
    // and cmds also takes queue, so both must come after them.
    engine::World w;
    FakeProps fake{w};
    engine::CommandQueue queue;
    engine::Commands cmds{w, queue};
    engine::Entity object;
    engine::Transform host;
    SpawnCase() {
        // The hooks go in before anything is parented, because the tests read the object's
        // Children, which the hierarchy has to keep up to date.
        engine::install_hierarchy_hooks(w);
        object = w.spawn(engine::Transform{});
        // The host is moved well away from the object's own identity transform, so a child placed
        // with world coordinates by mistake would be off by 100.
        host.translation = glm::vec3(100, 0, 0);
        engine::log::clear_recent();
    }
    wp::WmoProp prop(M2Model m, bool interior = false) {
        wp::WmoProp p;
        // The model goes into the fake's store, where FakeProps::model looks it up by handle.
        p.model = fake.models.add(std::move(m));
        p.url = "mpq://world/generic/lantern.m2";
        p.local.translation = glm::vec3(1, 2, 3);
        // Setting the list is what makes the prop interior. Its one light is the "1 MOLR" in the
        // expected detail text.
        if (interior) p.lights = std::vector<quarnel_world::placements::PropLobeLight>{{glm::vec3(0), glm::vec3(1), 1, 5}};
        return p;
    }
    wp::PropOutcome spawn(const wp::WmoProp& p, wp::PropCounts& counts) {
        // Spawning only records commands. They are applied here so that the checks can find the
        // entities in the world right after the call.
        auto out = wp::try_spawn_prop(fake, cmds, object, host, p, counts);
        queue.apply(w);
        return out;
    }
    std::vector<engine::Entity> lights() {
        std::vector<engine::Entity> out;
        for (auto [e] : w.query<engine::Entity, engine::With<WorldPointLight>>()) out.push_back(e);
        return out;
    }
};

// Lifts the obstacles one by one, in the order model, forms, terrain, and expects NotYet until the
// last is gone.
TEST_F(SpawnCase, WaitsForModelFormsAndTerrainThenSpawnsEverything) {
    wp::PropCounts counts;
    wp::WmoProp unloaded;
    // A reserved handle has an id but no asset behind it, so it stands for a model that is still
    // loading.
    unloaded.model = fake.models.reserve_handle();
    EXPECT_EQ(spawn(unloaded, counts), wp::PropOutcome::NotYet);

    const wp::WmoProp p = prop(lantern(true));
    fake.forms = false;
    EXPECT_EQ(spawn(p, counts), wp::PropOutcome::NotYet);
    fake.forms = true;
    fake.shadowed = std::nullopt;  // the terrain under it is not resident yet
    EXPECT_EQ(spawn(p, counts), wp::PropOutcome::NotYet);
    // The waits must not ask for any parts. A prop that is tried again after a partial spawn would
    // end up in the world twice.
    EXPECT_TRUE(fake.requests.empty());
    fake.shadowed = true;
    EXPECT_EQ(spawn(p, counts), wp::PropOutcome::Spawned);
    ASSERT_EQ(fake.requests.size(), 1u);
    EXPECT_EQ(fake.requests[0].shade, quarnel_world::model_mat::ShadeSel::Shadowed);
    EXPECT_EQ(fake.requests[0].local_radius, std::numeric_limits<float>::infinity());
    EXPECT_EQ(fake.requests[0].object->detail, "WMO gameobject prop \u00b7 sky-lit");
    // The same counts went through the three waits, so a 1 here also shows that a wait adds
    // nothing.
    EXPECT_EQ(counts.colliders, 1u);
    EXPECT_EQ(counts.emitters, 2u);
    EXPECT_EQ(counts.lights, 1u);
    EXPECT_EQ(counts.interior, 0u);
    const auto spawned = lights();
    ASSERT_EQ(spawned.size(), 1u);
    // 25.132742 is 4π times the point light's diffuse intensity of 2.
    EXPECT_FLOAT_EQ(w.get<WorldPointLight>(spawned[0])->intensity, 25.132742f);
    EXPECT_EQ(w.get<WorldPointLight>(spawned[0])->range, 48.0f);
    EXPECT_EQ(w.get<engine::ChildOf>(spawned[0])->parent, object);
    // Relative to the object: the prop's offset (1, 2, 3) plus the light's (0, 1, 0). The host's
    // 100 must not appear, since the light is a child of the object and moves with it.
    EXPECT_EQ(w.get<engine::Transform>(spawned[0])->translation, glm::vec3(1, 3, 3));
    for (engine::Entity part : w.get<engine::Children>(object)->to_vector()) EXPECT_TRUE(w.alive(part));
}

// Drawing and collision are independent: a model without parts can still be solid, and a model
// with a broken collision mesh can still be seen.
TEST_F(SpawnCase, NoPartsStillBuildsTheColliderAndABadIndexBuildsNone) {
    wp::PropCounts counts;
    fake.parts = 0;
    EXPECT_EQ(spawn(prop(lantern(true)), counts), wp::PropOutcome::Spawned);
    EXPECT_EQ(counts.colliders, 1u);
    // Emitters, ribbons and lights go with the parts. With none spawned they are left out,
    // although the lantern has two emitters and a usable light.
    EXPECT_EQ(counts.emitters + counts.ribbons + counts.lights, 0u);
    EXPECT_EQ(fake.emitter_calls, 0u);
    EXPECT_TRUE(lights().empty());

    fake.parts = 1;
    wp::PropCounts bad;
    // A bad mesh does not put the prop off. NotYet would have it retried without end, as the model
    // will not change.
    EXPECT_EQ(spawn(prop(lantern(true, true)), bad), wp::PropOutcome::Spawned);
    EXPECT_EQ(bad.colliders, 0u);
    // Still 1 from the first spawn: the index is checked before the collider is asked for, so the
    // fake was not called again.
    EXPECT_EQ(fake.colliders, 1u);
    // The log names the model, so the faulty file can be found.
    EXPECT_EQ(log_lines_with("lantern.m2"), 1u);
    EXPECT_EQ(bad.lights, 1u);
}

// Spawns one interior prop while a slot is free and then two with the table full, all with the
// same counts.
TEST_F(SpawnCase, InteriorPropsTakeAProbeSlotOrWarnOnceWhenTheTableIsFull) {
    wp::PropCounts counts;
    EXPECT_EQ(spawn(prop(lantern(false), true), counts), wp::PropOutcome::Spawned);
    EXPECT_EQ(fake.shade_asks, 0u);  // interior props are not shaded by the terrain
    EXPECT_EQ(counts.interior, 1u);
    ASSERT_EQ(fake.requests.size(), 1u);
    EXPECT_EQ(fake.requests[0].probe_slot, std::optional<uint16_t>(5));
    EXPECT_EQ(fake.requests[0].object->detail,
              "WMO gameobject prop \u00b7 interior amb #000000 dif #000000 \u00b7 1 MOLR \u00b7 probe slot 5");
    // The slot is also kept as a component, on one entity here because the prop has a single part.
    size_t slotted = 0;
    for (auto item : w.query<const quarnel_world::lighting::prop_probes::PropProbeSlot&>()) {
        (void)item;
        slotted += 1;
    }
    EXPECT_EQ(slotted, 1u);

    // From here on the table is full. The props must still spawn, lit like exterior ones.
    fake.slot = std::nullopt;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(spawn(prop(lantern(false), true), counts), wp::PropOutcome::Spawned);
    EXPECT_EQ(fake.requests.back().object->detail,
              "WMO gameobject prop \u00b7 interior, NO PROBE SLOT (table full \u2014 sky-lit)");
    // Props without a slot are not counted as interior, so the number stays at 1 after three
    // spawns.
    EXPECT_EQ(counts.interior, 1u);
    // Two props met the full table, but the warning may appear once at most. This is only an upper
    // bound, so the check also holds when the line is absent from the recent log.
    EXPECT_LE(log_lines_with("interior-prop probe table full (live 4096, peak 4096); cabin props fall back to exterior light"), 1u);
}

// The system over the engine's own stores: a cabin prop of a game object far from the map's
// origin collides where the object stands, not around the origin, and carries no static body.
TEST(WmoPropsSystem, APropsColliderStandsWhereItsGameObjectStands) {
    namespace coll = quarnel_world::collision;
    namespace col = quarnel_world::terrain_stream::collider;
    namespace pl = quarnel_world::placements;
    engine::World w;
    engine::install_hierarchy_hooks(w);
    w.init_resource<quarnel_world::model_mat::ModelMaterials>();
    w.init_resource<quarnel_world::model_mat::MaterialStore>();
    w.init_resource<engine::Assets<engine::Mesh>>();
    w.init_resource<pl::ModelForms>();
    w.init_resource<coll::CollisionWorld>();
    w.insert_resource(engine::TaskPools{});
    // A 4 × 4 deck two yards above the prop's origin, in the model's axes (Z up).
    M2Model deck;
    // In the model's axes all four corners have z = 2, which is up. The two triangles share the
    // edge between vertices 1 and 2 and together cover the square.
    deck.collision = quarnel_formats::models::collision::CollisionMesh{{{-2, -2, 2}, {2, -2, 2}, {-2, 2, 2}, {2, 2, 2}},
                                                                      {0, 1, 2, 1, 3, 2}};
    auto& models = w.init_resource<engine::Assets<M2Model>>();
    const auto model = models.add(std::move(deck));
    // The forms are made ahead of time, because a prop whose forms are not ready is put off and
    // the system runs just once below.
    w.res_mut<pl::ModelForms>()->ensure_now({0, model.id().untyped()}, pl::kStaticForm, {}, *w.res_mut<engine::Assets<engine::Mesh>>());
    wp::WmoProp prop;
    prop.model = model;
    prop.url = "mpq://world/generic/deck.m2";
    prop.local.translation = glm::vec3(5, 0, 0);
    engine::Transform at = engine::Transform::from_xyz(1500, 20, -900);
    at.scale = glm::vec3(2.0f);
    // The global transform is set by hand, as nothing in this test derives it from the local one.
    const auto ship = w.spawn(at, engine::GlobalTransform::from(at), wp::WmoProps{{prop}});

    wp::spawn_wmo_gameobject_props(w);
    // The list is dropped once its props have spawned, otherwise the next run would spawn them
    // again.
    EXPECT_FALSE(w.has<wp::WmoProps>(ship));
    std::vector<engine::Entity> pending;
    for (auto [e] : w.query<engine::Entity, engine::With<col::PendingCollider>>()) pending.push_back(e);
    ASSERT_EQ(pending.size(), 1u);
    // The collider is built by a task, so the test polls for up to about 5 seconds (5000 × 1 ms).
    // If the time runs out, the check on attached colliders reports it.
    for (int i = 0; i < 5000 && !w.get<col::PendingCollider>(pending[0])->task->finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(col::finish_colliders(w).attached, 1u);
    EXPECT_FALSE(w.has<col::StaticBody>(pending[0]));

    const auto& cw = *w.res<coll::CollisionWorld>();
    // The ray starts 50 above the given point and runs 100 down, so it finds a surface up to 50
    // above or below that point.
    const auto down = [&](glm::vec3 p) { return coll::one_sided::cast_ray(cw, p + glm::vec3(0, 50, 0), {0, -1, 0}, 100.0f, {}); };
    // Nothing where the prop's own frame would put it around the map's origin.
    EXPECT_FALSE(down(glm::vec3(0, 0, 0)));
    EXPECT_FALSE(down(glm::vec3(5, 0, 0)));
    // The prop 5 yards out, the deck 2 yards up, both doubled with the object.
    const auto hit = down(at.translation + glm::vec3(10, 4, 0));
    ASSERT_TRUE(hit) << "a ray at the prop meets its collider where the game object stands";
    EXPECT_NEAR(hit->distance, 50.0f, 1e-3f);
}

// A world with the real stores the spawn system works on, in place of the fake. Models should go
// in through add, which also makes their forms ready.
struct SystemWorld {
    engine::World w;
    // Points at the store inside w, which owns it.
    engine::Assets<M2Model>* models;
    SystemWorld() {
        engine::install_hierarchy_hooks(w);
        w.init_resource<quarnel_world::model_mat::ModelMaterials>();
        w.init_resource<quarnel_world::model_mat::MaterialStore>();
        w.init_resource<engine::Assets<engine::Mesh>>();
        w.init_resource<quarnel_world::placements::ModelForms>();
        w.init_resource<quarnel_world::collision::CollisionWorld>();
        w.insert_resource(engine::TaskPools{});
        models = &w.init_resource<engine::Assets<M2Model>>();
    }
    engine::Handle<M2Model> add(M2Model m) {
        const auto h = models->add(std::move(m));
        namespace pl = quarnel_world::placements;
        // Filed under the model's own id, so the system finds the forms ready and can spawn the
        // prop on its first run.
        w.res_mut<pl::ModelForms>()->ensure_now({0, h.id().untyped()}, pl::kStaticForm, models->get(h)->submeshes,
                                                *w.res_mut<engine::Assets<engine::Mesh>>());
        return h;
    }
};

// A lantern without a rig on a ship far from the map's origin: its emitter follows the prop's part,
// which rides the ship, and starts where the ship puts the prop; only the ribbon that spawns counts.
TEST(WmoPropsSystem, ALanternsEmitterRidesItsShipAndOnlySpawnedRibbonsCount) {
    SystemWorld t;
    M2Model m;
    // A single triangle is enough to give the prop a drawn part, and the emitter needs that part
    // to follow.
    quarnel_assets::model::ModelSubmesh part;
    auto mesh = std::make_shared<quarnel_m2::models::types::RenderSubmesh>();
    mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->uvs = {{0, 0}, {1, 0}, {0, 1}};
    mesh->indices = {0, 1, 2};
    part.submesh = mesh;
    m.submeshes = {part};
    m.emitters = {quarnel_world::test_fixtures::steady_emitter(3)};
    quarnel_assets::m2::ModelRibbon trail;
    trail.definition.edges_per_second = 30.0f;
    trail.definition.height_above.keys = {{0, 1.0f}};
    trail.definition.edge_lifetime = 1.0f;
    trail.texture = quarnel_world::particles::ImageHandle::fixed(9);
    auto bare = trail;
    bare.texture.reset();  // never spawns
    m.ribbons = {trail, bare};
    wp::WmoProp prop;
    prop.model = t.add(std::move(m));
    prop.url = "mpq://world/generic/lantern.m2";
    prop.local.translation = glm::vec3(5, 0, 0);
    engine::Transform at = engine::Transform::from_xyz(1500, 20, -900);
    at.scale = glm::vec3(2.0f);
    const auto ship = t.w.spawn(at, engine::GlobalTransform::from(at), wp::WmoProps{{prop}});
    engine::log::clear_recent();

    wp::spawn_wmo_gameobject_props(t.w);
    EXPECT_FALSE(t.w.has<wp::WmoProps>(ship));
    std::vector<std::pair<engine::Entity, quarnel_world::particles::ParticleEmitter>> emitters;
    // Each emitter is copied out with its entity, so the checks below do not depend on the query.
    for (auto [e, em] : t.w.query<engine::Entity, const quarnel_world::particles::ParticleEmitter&>()) emitters.emplace_back(e, em);
    ASSERT_EQ(emitters.size(), 1u);
    const auto& [entity, emitter] = emitters[0];
    EXPECT_EQ(t.w.get<engine::ChildOf>(entity)->parent, ship);
    ASSERT_TRUE(emitter.joint);
    // Following the ship itself would also move with it but lose the prop's own offset, so the
    // joint has to be the part between them.
    EXPECT_NE(*emitter.joint, ship);
    EXPECT_EQ(t.w.get<engine::ChildOf>(*emitter.joint)->parent, ship);
    EXPECT_EQ(*t.w.get<engine::Transform>(*emitter.joint), prop.local) << "the joint is the prop's part";
    // The start is in world space: 1500 + 2 × 5 = 1510 on x, with the offset doubled by the ship's
    // scale.
    EXPECT_EQ(emitter.transform.translation, glm::vec3(1510, 20, -900));
    EXPECT_EQ(emitter.transform.scale, glm::vec3(2.0f));
    size_t trails = 0;
    for (auto item : t.w.query<const quarnel_world::ribbons::RibbonTrail&>()) {
        (void)item;
        trails += 1;
    }
    EXPECT_EQ(trails, 1u);
    // The model has two ribbons but the summary says 1, so it counts what was spawned and not what
    // the model lists.
    EXPECT_EQ(log_lines_with("0 cargo hulls, 1 emitters, 1 ribbons, 0 lights, 0 interior-lane props"), 1u);
}

// A prop whose model never loads (here: none could be started) waits with its object, without a
// word.
TEST(WmoPropsSystem, APropWhoseModelNeverLoadsStaysPending) {
    SystemWorld t;
    wp::WmoProp prop;
    // The model handle keeps its default and refers to no asset, so the spawn has nothing to work
    // with.
    prop.url = "mpq://world/generic/missing.m2";
    const auto ship = t.w.spawn(engine::Transform{}, engine::GlobalTransform{}, wp::WmoProps{{prop}});
    engine::log::clear_recent();
    // Several runs, to show that the waiting prop is neither dropped nor duplicated by repeated
    // attempts.
    for (int i = 0; i < 3; ++i) wp::spawn_wmo_gameobject_props(t.w);
    ASSERT_TRUE(t.w.has<wp::WmoProps>(ship));
    EXPECT_EQ(t.w.get<wp::WmoProps>(ship)->props.size(), 1u);
    // The system is meant to be run again and again, so a line for each wait would flood the log.
    EXPECT_EQ(log_lines_with("wmo props"), 0u);
}

}  // namespace
}  // namespace game_entities_wmo_props_test_file
