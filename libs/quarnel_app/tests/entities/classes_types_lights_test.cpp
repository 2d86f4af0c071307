// The small services beside the entity display: the class table's start-up load, the creature
// type of a unit, and the point lights a model carries.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/entities/carried_light.hpp"
#include "quarnel_app/entities/chr_classes.hpp"
#include "quarnel_app/entities/creature_types.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "tests/fixtures/installation/display_extras.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

namespace ent = quarnel_app::entities;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using quarnel_world::lighting::global_light::WorldPointLight;

TEST(ChrClassesLoad, InsertsTheTableOrWarnsAndInsertsNothing) {
    {
        auto [path, bytes] = quarnel_fixtures::installation::chr_classes_file();
        auto chain = std::make_shared<quarnel_fixtures::MemoryChain>(std::vector<quarnel_fixtures::NamedBytes>{{path, bytes}});
        engine::World w;
        // The aliasing constructor points at the inner chain but shares ownership of the whole
        // MemoryChain, so the in-memory files live as long as the assets use them.
        w.insert_resource(quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(chain, &chain->chain())));
        ent::chr_classes::load_chr_classes(w);
        const auto* table = w.res<ent::chr_classes::ChrClassTable>();
        ASSERT_TRUE(table);
        EXPECT_EQ(table->table.pet_name_token(9), "PET_DEMON");
        EXPECT_TRUE(table->table.has_relic_slot(3));
        EXPECT_EQ(table->table.spell_family(1), 4u);
    }
    {
        engine::log::clear_recent();
        // The archive holds one unrelated file, so the chain itself works and only the lookup of
        // the class table fails.
        auto chain = std::make_shared<quarnel_fixtures::MemoryChain>(
            std::vector<quarnel_fixtures::NamedBytes>{{"x", quarnel_fixtures::text_bytes("x")}});
        engine::World w;
        w.insert_resource(quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(chain, &chain->chain())));
        ent::chr_classes::load_chr_classes(w);
        EXPECT_FALSE(w.res<ent::chr_classes::ChrClassTable>());
        size_t warned = 0;
        // A line counts only if it carries both the failure and its cause, the path that was being
        // read; exactly one such line is allowed.
        for (const auto& l : engine::log::recent())
            warned += l.find("chr_classes: ChrClasses.dbc failed to load") != std::string::npos &&
                      l.find("reading DBFilesClient\\ChrClasses.dbc") != std::string::npos;
        EXPECT_EQ(warned, 1u);
    }
    // Without game data: nothing, silently.
    engine::World w;
    ent::chr_classes::load_chr_classes(w);
    EXPECT_FALSE(w.res<ent::chr_classes::ChrClassTable>());
}

TEST(CreatureTypesOf, FormThenRecordThenPlayableRace) {
    // The cache can be in four states for an id: a record with a type (10), a record without one
    // (11), a negative answer (12) and a question still open (13).
    quarnel_app::query_cache::QueryCache<uint32_t, quarnel_app::names::CreatureRecord> records;
    quarnel_app::names::CreatureRecord beast;
    beast.creature_type = 1;
    records.insert(10, beast);
    quarnel_app::names::CreatureRecord typeless;
    records.insert(11, typeless);
    records.insert(12, std::nullopt);  // answered: no such creature
    (void)records.get_or_ask(13, [] {});  // asked, not answered
    // An empty result means the form is unknown, while 0 means a known form that leaves the
    // decision to the next source.
    auto forms = [](uint8_t form) -> std::optional<uint32_t> {
        if (form == 1) return 1u;  // cat form: a beast
        if (form == 5) return 0u;  // a form of no type of its own
        return std::nullopt;
    };
    // Holds the address of `records`, which must therefore outlive it. `race_only` has neither
    // source.
    ent::creature_types::CreatureTypeSources both{&records, forms};
    ent::creature_types::CreatureTypeSources race_only{};
    auto fields = [](std::vector<std::pair<uint16_t, uint32_t>> p) { return ObjectFields::from_pairs(p); };
    struct Case {
        const char* name;
        const ent::creature_types::CreatureTypeSources* sources;
        ObjectFields fields;
        uint32_t type;
    };
    // The form is the third byte of field 138, so form 1 is stored as 1 << 16 and form 5 as 5 <<
    // 16.
    const uint32_t night_elf = 4, cat_form = 1u << 16, other_form = 5u << 16;
    // Field 3 is the record id and field 36 the race. For instance {3: 10, 138: 5 << 16} gives
    // form 5, which has type 0, so record 10 answers 1. Record 11 answers 0 and stops there even
    // with race 1 set, while the negative answer for 12 lets race 2 give 7. Races 0 and 10 lie
    // just outside the accepted range and give 0.
    const std::vector<Case> cases = {
        {"druid in cat form", &both, fields({{3, 11}, {36, night_elf}, {138, cat_form}}), 1},
        {"form without a type falls to the record", &both, fields({{3, 10}, {138, other_form}}), 1},
        {"record typed 0 wins over the race", &both, fields({{3, 11}, {36, 1}}), 0},
        {"pending record, no bytes", &both, fields({{3, 13}}), 0},
        {"negative answer falls to the race", &both, fields({{3, 12}, {36, 2}}), 7},
        {"player race 1", &race_only, fields({{36, 1}}), 7},
        {"player race 9", &race_only, fields({{36, 9}}), 7},
        {"race 0", &race_only, fields({{36, 0}}), 0},
        {"race 10", &race_only, fields({{36, 10}}), 0},
        {"no sources, no bytes", &race_only, fields({{3, 10}}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.sources->of(c.fields), c.type) << c.name;
}

// The pivot and the position differ on each axis, so a swapped axis, a wrong sign or a forgotten
// pivot changes the expected translation.
quarnel_assets::m2::ModelLight model_light(uint16_t kind, float intensity, bool hidden, int16_t bone = -1) {
    quarnel_assets::m2::ModelLight l;
    l.bone_pivot = {1, 2, 3};
    l.definition.kind = kind;
    l.definition.position = {4, 6, 8};
    l.definition.diffuse_color = {1.0f, 0.5f, 0.25f};
    l.definition.diffuse_intensity = intensity;
    l.definition.hidden = hidden;
    l.definition.bone = bone;
    return l;
}

TEST(CarriedLightsSpawn, PointLightsOnlyUnderTheirJointOrTheParent) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    const engine::Entity unit = w.spawn(engine::Transform{});
    const engine::Entity joint = w.spawn(engine::Transform{});
    // The first is dropped for its kind and the second because it is hidden; the last two remain,
    // in this order.
    const std::vector<quarnel_assets::m2::ModelLight> lights{model_light(0, 1, false), model_light(1, 1, true),
                                                             model_light(1, 2, false, 7), model_light(1, -1, false, 3)};
    const ent::carried_light::JointEntities joints = [&](int16_t j) -> std::optional<engine::Entity> {
        return j == 7 ? std::optional(joint) : std::nullopt;
    };
    engine::CommandQueue q;
    engine::Commands cmds(w, q);
    const auto spawned = ent::carried_light::spawn_carried_lights(cmds, lights, unit, &joints);
    // The lights are spawned through the queue, so their components can be read only after it is
    // applied.
    q.apply(w);
    ASSERT_EQ(spawned.size(), 2u);
    // On joint 7: the position less the joint's pivot, in engine axes.
    EXPECT_EQ(w.get<engine::ChildOf>(spawned[0])->parent, joint);
    // (4, 6, 8) - (1, 2, 3) = (3, 4, 5), and the axes turn (x, y, z) into (-y, z, -x), giving (-4,
    // 5, -3).
    EXPECT_EQ(w.get<engine::Transform>(spawned[0])->translation, glm::vec3(-4, 5, -3));
    // Intensity 2 times 4 pi is 25.132742.
    EXPECT_FLOAT_EQ(w.get<WorldPointLight>(spawned[0])->intensity, 25.132742f);
    EXPECT_EQ(w.get<WorldPointLight>(spawned[0])->range, 48.0f);
    EXPECT_EQ(w.get<WorldPointLight>(spawned[0])->color, glm::vec3(1.0f, 0.5f, 0.25f));
    // Joint 3 has no entity: under the unit at the light's own position; a negative intensity is 0.
    EXPECT_EQ(w.get<engine::ChildOf>(spawned[1])->parent, unit);
    // No pivot is taken off here: (4, 6, 8) becomes (-6, 8, -4) directly.
    EXPECT_EQ(w.get<engine::Transform>(spawned[1])->translation, glm::vec3(-6, 8, -4));
    EXPECT_EQ(w.get<WorldPointLight>(spawned[1])->intensity, 0.0f);

    // The held-item form has no joints: every light under the item.
    engine::CommandQueue q2;
    engine::Commands c2(w, q2);
    // Without a joint lookup the light on bone 7 also goes under the item, at its full position
    // rather than relative to the pivot.
    const auto held = ent::carried_light::spawn_carried_lights(c2, lights, unit);
    q2.apply(w);
    ASSERT_EQ(held.size(), 2u);
    for (auto e : held) EXPECT_EQ(w.get<engine::ChildOf>(e)->parent, unit);
    EXPECT_EQ(w.get<engine::Transform>(held[0])->translation, glm::vec3(-6, 8, -4));
}

}  // namespace
