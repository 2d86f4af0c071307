// The creature type of a unit.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/creature_types.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "tests/fixtures/installation/display_extras.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_entities_creature_types_test_file {

namespace {

namespace ent = quarnel_app::entities;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// The first source that gives an answer decides. A form that answers 0 counts as no answer and
// passes the unit on to its record, whereas a record whose type is 0 ends the search. A record
// answered with nullopt passes on to the race, so 0 and nullopt must stay distinct.
TEST(CreatureTypesOf, FormThenRecordThenPlayableRace) {
    quarnel_app::query_cache::QueryCache<uint32_t, quarnel_app::names::CreatureRecord> records;
    quarnel_app::names::CreatureRecord beast;
    beast.creature_type = 1;
    records.insert(10, beast);
    quarnel_app::names::CreatureRecord typeless;
    records.insert(11, typeless);
    records.insert(12, std::nullopt);  // answered: no such creature
    (void)records.get_or_ask(13, [] {});  // asked, not answered
    auto forms = [](uint8_t form) -> std::optional<uint32_t> {
        if (form == 1) return 1u;  // cat form: a beast
        if (form == 5) return 0u;  // a form of no type of its own
        return std::nullopt;
    };
    // The form lookup and the record cache are both optional: race_only has neither, and of() must
    // then work from the race alone.
    ent::creature_types::CreatureTypeSources both{&records, forms};
    ent::creature_types::CreatureTypeSources race_only{};
    auto fields = [](std::vector<std::pair<uint16_t, uint32_t>> p) { return ObjectFields::from_pairs(p); };
    struct Case {
        const char* name;
        const ent::creature_types::CreatureTypeSources* sources;
        ObjectFields fields;
        uint32_t type;
    };
    // The form is read from the third byte of field 138, so form 5 is stored as 5 << 16 = 0x50000.
    // The race in field 36 needs no shift.
    const uint32_t night_elf = 4, cat_form = 1u << 16, other_form = 5u << 16;
    // Races 1 and 9 are the ends of the range that gives type 7. Their neighbours 0 and 10 give 0.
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

}  // namespace
}  // namespace game_entities_creature_types_test_file
