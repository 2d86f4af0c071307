// Footsteps: the wet and dry sound by ground and depth, where wading ends, whose movement a mount's
// body answers to, and the foley of a stepping body.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/footprints/plugin.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/creature.hpp"
#include "quarnel_app/game/sound/footsteps.hpp"
#include "quarnel_formats/creature_tables.hpp"
#include "quarnel_formats/material.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "quarnel_app/tests/game/sound/ground_world.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_sound_footsteps_test_file {

namespace {

namespace steps = quarnel_app::sound::footsteps;

// Terrain 10 is loam (sound class 1), 11 stone (sound class 2, no splash variant).
quarnel_formats::footsteps::FootstepCatalog ground() {
    quarnel_formats::footsteps::FootstepCatalog c;
    // Terrain 12 leads to sound class 9, which has no lookup row, while terrain 99 is not listed
    // at all; the two gaps fail at different steps and both end in silence.
    c.terrain_sound_class = {{10, 1}, {11, 2}, {12, 9}};
    // The key is footstep class and sound class, the value the dry and the splash kit. Class 5 on
    // terrain 10 goes through sound class 1 to 21060 dry or 21061 wet. A splash id of 0 means
    // there is none, so terrain 11 plays 21062 either way.
    c.lookups = {{{5, 1}, {21060, 21061}}, {{5, 2}, {21062, 0}}};
    return c;
}

TEST(FootstepKit, WetDryAndWadingDepth) {
    struct Case {
        const char* what;
        uint32_t footstep_class, terrain;
        // An empty depth means no water. With a height of 2.0 the cases place the swimming limit
        // at 1.5 yards, which itself still steps; without a height it lies between 1.5 and 1.53.
        std::optional<float> depth, collision_height;
        std::optional<uint32_t> kit;
    };
    const std::vector<Case> cases{
        {"dry loam", 5, 10, std::nullopt, 2.0f, 21060},
        {"a human wading 1.0 yard deep splashes", 5, 10, 1.0f, 2.0f, 21061},
        {"1.6 yards deep the human swims", 5, 10, 1.6f, 2.0f, std::nullopt},
        {"exactly at wading depth still steps", 5, 10, 1.5f, 2.0f, 21061},
        {"without a collision height 1.5 yards still steps", 5, 10, 1.5f, std::nullopt, 21061},
        {"without a collision height 1.53 yards swims", 5, 10, 1.53f, std::nullopt, std::nullopt},
        {"water under the foot leaves it dry", 5, 10, -0.5f, 2.0f, 21060},
        {"a row without a splash id plays the dry id in water", 5, 11, 0.4f, 2.0f, 21062},
        {"a footstep class without a row", 6, 10, std::nullopt, 2.0f, std::nullopt},
        {"a sound class without a row", 5, 12, std::nullopt, 2.0f, std::nullopt},
        {"a terrain type without a sound class", 5, 99, std::nullopt, 2.0f, std::nullopt},
    };
    const auto catalog = ground();
    for (const Case& c : cases) {
        std::optional<uint32_t> kit;
        // Swimming is ruled out first because footstep_kit learns only whether the foot is wet,
        // not how deep it is. Wet needs a depth above 0, so -0.5, a surface below the foot, counts
        // as dry.
        if (!steps::swims(c.depth, c.collision_height))
            kit = steps::footstep_kit(catalog, c.footstep_class, c.terrain, c.depth && *c.depth > 0.0f);
        EXPECT_EQ(kit, c.kit) << c.what;
    }
}

// The search climbs the ChildOf links until it meets an entity with a NetEntity. The rider has one
// and answers for itself; the mount and its part have none and pass the question up.
TEST(FootstepWalker, AMountsBodyAnswersToItsRider) {
    engine::World w;
    const engine::Entity rider = w.spawn(quarnel_app::net::NetEntity{});
    const engine::Entity mount = w.spawn(engine::ChildOf{rider});
    const engine::Entity part = w.spawn(engine::ChildOf{mount});
    EXPECT_EQ(steps::walker_of(w, rider), rider);
    EXPECT_EQ(steps::walker_of(w, mount), rider);
    EXPECT_EQ(steps::walker_of(w, part), rider);
    // A link to a despawned parent finds no walker; a loop of links ends.
    const engine::Entity gone = w.spawn_empty();
    const engine::Entity orphan = w.spawn(engine::ChildOf{gone});
    w.despawn(gone);
    EXPECT_EQ(steps::walker_of(w, orphan), std::nullopt);
    const engine::Entity a = w.spawn_empty();
    const engine::Entity b = w.spawn(engine::ChildOf{a});
    // This closes the loop a to b to a, with no NetEntity on either. The search has to give up by
    // itself, or the test would never return.
    w.insert(a, engine::ChildOf{b});
    EXPECT_EQ(steps::walker_of(w, a), std::nullopt);
}

// A mounted player: the mount's body (display 100, a wooden foley material) steps; the rider's
// movement decides whether it sounds at all.
struct MountedRider {
    quarnel_app_test::sound_world::SoundWorld sw;
    engine::Entity rider, mount;
    glm::vec3 at{2.0f, 0.0f, 3.0f};

    // The tables made by hand go in after a first frame, so nothing loaded during that frame can
    // overwrite them.
    MountedRider() {
        sw.frame();
        engine::World& w = sw.world();
        quarnel_world::terrain::init_world_point_resources(w);
        quarnel_formats::creature_sound::CreatureVoiceCatalog voices;
        quarnel_formats::creature_sound::CreatureVoice set;
        // The kit fields are numbered from 1 and the array from 0, so field 9 is index 8. Its
        // value is a class to look up, not a kit to play.
        set.kits[9 - 1] = 5;  // footstep class
        // Display 100 leads to sound set 1, and set 1 to the voice filled in above.
        voices.display_sounds = {{100, 1}};
        voices.voices = {{1, set}};
        w.insert_resource(quarnel_app::sound::creature::CreatureVoices{voices});
        quarnel_app::entities::Creatures creatures;
        quarnel_formats::creatures::DisplayRow display;
        // The foley chain runs from display 100 to model 1, on to foley material 3, and from there
        // to the Material.dbc row with id 3, whose last column is kit 21062. A break in any link
        // leaves the step silent.
        display.model_id = 1;
        creatures.catalog.displays[100] = display;
        creatures.catalog.models[1].foley_material_id = 3;
        w.insert_resource(std::move(creatures));
        quarnel_fixtures::DbcWriter materials(3);
        materials.row({3, 0, 21062});
        quarnel_fixtures::MemoryChain table({{"DBFilesClient\\Material.dbc", materials.bytes()}});
        auto catalog = quarnel_formats::material::load_material_catalog(table.chain());
        EXPECT_TRUE(catalog);
        w.insert_resource(quarnel_app::sound::Materials{std::move(*catalog)});
        w.init_resource<quarnel_app::items::Items>();
        // The rider has the movement state but no position, the mount a position but no movement
        // state. A step therefore needs both entities: where it sounds comes from the mount,
        // whether it sounds from the rider.
        rider = w.spawn(quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Player, 7},
                        quarnel_app::creature_anim::MovementState{});
        engine::Transform t;
        t.translation = at;
        mount = w.spawn(quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, 100},
                        engine::GlobalTransform::from(t), engine::ChildOf{rider});
    }
    // Sends one step event for the mount and returns what that frame played. The event has no
    // position of its own, so the sound must be placed from the mount's transform.
    std::vector<quarnel_app_test::sound_world::HeardKit> step() {
        quarnel_app::creature_anim::AnimSoundEvent e;
        e.entity = mount;
        e.tag = {'$', 'F', 'S', 'D'};
        sw.world().write(e);
        sw.frame();
        return sw.heard();
    }
};

TEST(FootstepFoley, TheMountsBodySoundsUnlessItsRiderHoversHidesOrIsAGhost) {
    using quarnel_protocol::messages::update_object::fields::ObjectFields;
    struct Case {
        const char* what;
        uint32_t movement_flags;
        // Pairs of field index and value for the rider: bit 0x02000000 in field 138 is stealth,
        // bit 0x10 in field 190 is a ghost.
        std::vector<std::pair<uint16_t, uint32_t>> rider_fields;
        bool heard;
    };
    const std::vector<Case> cases{
        {"a plain rider", 0, {}, true},
        {"a hovering rider", steps::MOVE_HOVER, {}, false},
        {"a stealthed rider", 0, {{138, 0x02000000}}, false},
        {"a ghost", 0, {{190, 0x10}}, false},
    };
    for (const Case& c : cases) {
        MountedRider m;
        m.sw.world().get_mut<quarnel_app::creature_anim::MovementState>(m.rider)->flags = c.movement_flags;
        // The plain and the hovering rider get no ObjectStore, so the plain row also shows that a
        // missing store counts as neither hidden nor a ghost.
        if (!c.rider_fields.empty())
            m.sw.world().insert(m.rider, quarnel_app::net::ObjectStore{ObjectFields::from_pairs(c.rider_fields)});
        const auto heard = m.step();
        if (!c.heard) {
            EXPECT_TRUE(heard.empty()) << c.what;
            continue;
        }
        // No terrain is loaded, so only the foley plays: the body's material, 2 yards up, bus 0.
        ASSERT_EQ(heard.size(), 1u) << c.what;
        EXPECT_EQ(heard[0].kit, 21062u);
        // The mount is at (2, 0, 3), so the foley is expected at (2, 2, 3).
        EXPECT_EQ(heard[0].position, m.at + glm::vec3(0.0f, 2.0f, 0.0f));
        EXPECT_EQ(heard[0].bus, 0);
    }
}

// Runs the whole path that FootstepKit tests in pieces: a step event on real ground, the terrain
// type and water depth under it, the swimming check and the kit that is played.
TEST(FootstepRoad, LoamDryAndWetUntilTheWalkerSwims) {
    struct Case {
        const char* what;
        bool in_pond;
        float below_surface;
        std::optional<float> collision_height;
        std::optional<uint32_t> kit;
    };
    const std::vector<Case> cases{
        {"dry loam", false, 0.0f, 2.0f, 21060},
        {"wading 1.0 yard deep", true, 1.0f, 2.0f, 21061},
        {"1.6 yards deep swims", true, 1.6f, 2.0f, std::nullopt},
        {"1.5 yards deep without a collision height", true, 1.5f, std::nullopt, 21061},
    };
    for (const Case& c : cases) {
        quarnel_app_test::ground_world::GroundWorld g;
        engine::World& w = g.sw.world();
        quarnel_formats::creature_sound::CreatureVoiceCatalog voices;
        quarnel_formats::creature_sound::CreatureVoice set;
        set.kits[9 - 1] = 5;  // footstep class
        voices.display_sounds = {{100, 1}};
        voices.voices = {{1, set}};
        w.insert_resource(quarnel_app::sound::creature::CreatureVoices{voices});
        // The pond point lies on the water surface, so lowering it by 1.6 puts the unit 1.6 yards
        // deep.
        const glm::vec3 at = c.in_pond ? g.pond - glm::vec3(0.0f, c.below_surface, 0.0f) : g.dry;
        const engine::Entity unit = g.unit_at(100, at);
        // Without the component the default limit applies, and 1.5 yards still splashes.
        if (c.collision_height)
            w.insert(unit, quarnel_app::entities::collision_height::CollisionHeight{*c.collision_height});
        quarnel_app::creature_anim::AnimSoundEvent e;
        e.entity = unit;
        e.tag = {'$', 'F', 'S', 'D'};
        // The step is 0.1 yards beside the unit, so the position check below can tell the event's
        // point from the unit's own.
        e.at = at + glm::vec3(0.1f, 0.0f, 0.0f);
        w.write(e);
        // The listener moves to the unit, because a sound too far from the listener is culled and
        // a row could then fall silent for the wrong reason.
        g.sw.listener_at(at);
        g.sw.frame();
        const auto heard = g.sw.heard();
        if (!c.kit) {
            EXPECT_TRUE(heard.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << c.what;
        EXPECT_EQ(heard[0].kit, *c.kit) << c.what;
        EXPECT_EQ(heard[0].position, e.at) << c.what;
        // Footfalls play on bus 9, unlike the foley of the mounted test, which is on bus 0.
        EXPECT_EQ(heard[0].bus, 9) << c.what;
    }
}

TEST(FootstepTables, AMissingTableIsReportedOnceWithThePrintsInstalledToo) {
    // The log is shared between tests, so it is emptied before the world that writes the counted
    // line is built.
    engine::log::clear_recent();
    quarnel_app_test::sound_world::SoundWorld sw(
        quarnel_app_test::sound_world::sound_chain_without({"DBFilesClient\\GroundEffectTexture.dbc"}));
    // Footprints are installed before the first frame, so both features are present when the
    // tables load.
    sw.app.add_plugin(quarnel_app::footprints::FootprintsPlugin{});
    sw.frame();
    // A failed load leaves the resource absent instead of inserting an empty catalog; code that
    // reads it must cope with a null.
    EXPECT_FALSE(sw.world().has_resource<quarnel_app::sound::Footsteps>());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: footstep catalog failed to load"), 1u);
}

}  // namespace
}  // namespace game_sound_footsteps_test_file
