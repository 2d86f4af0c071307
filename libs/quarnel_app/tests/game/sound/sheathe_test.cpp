// Sheathing and dismounting: the sound of each hand's item with the table's fallbacks, drawn or put
// away, and the one kit of leaving a mount.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/mount.hpp"
#include "quarnel_app/game/sound/sheathe.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"

namespace game_sound_sheathe_test_file {

namespace {

namespace sheathe = quarnel_app::sound::sheathe;
using quarnel_app::creature_anim::Wielded;

// Calls the lookup directly, without a world or messages, so the expected kit depends only on the
// wielded item, its material, the hand byte and the direction.
TEST(SheatheKit, EachHandWithTheTablesFallbacks) {
    // The installation's rows: swords of material 1 (21080 put away, 21081 drawn), any weapon
    // (subclass 0: 21082, 21083), bows of material 2 (21084, 21085).
    auto installed = quarnel_app_test::sound_world::sound_chain();
    auto catalog = quarnel_formats::sheathe::load_sheathe_sound_catalog(installed->chain());
    ASSERT_TRUE(catalog) << catalog.error().to_string();
    Wielded gear;
    gear.main = {{2, 7}};
    // No sword row has material 5, so the lookup settles on the material 1 row: 21081 when drawn,
    // 21080 when put away.
    gear.material_main = 5;
    gear.off = {{2, 1}};
    gear.material_off = 3;
    // The bow is the one item here whose own row matches outright, subclass 2 with material 2, so
    // it needs no fallback.
    gear.ranged = {{2, 2}};
    gear.material_ranged = 2;
    Wielded bare;
    // Copied after all three slots are filled, so it differs from the armed unit in the flag
    // alone.
    Wielded disarmed = gear;
    disarmed.disarmed = true;
    struct Case {
        const char* what;
        const Wielded* wielded;
        uint8_t hand;
        bool drawn;
        std::optional<uint32_t> kit;
    };
    const std::vector<Case> cases{
        {"a sword of an unlisted material falls back to material 1", &gear, 0, true, 21081},
        {"putting it away", &gear, 0, false, 21080},
        {"an axe falls back to the subclass-0 row", &gear, 1, true, 21083},
        {"a bow draws from the ranged slot", &gear, 2, true, 21085},
        {"any other hand byte is the ranged slot", &gear, 7, false, 21084},
        {"an empty hand is silent", &bare, 0, true, std::nullopt},
        {"a disarmed unit still sounds its sheath moves", &disarmed, 0, true, 21081},
    };
    for (const Case& c : cases) EXPECT_EQ(sheathe::sheathe_kit(*catalog, *c.wielded, c.hand, c.drawn), c.kit) << c.what;
    // Another item class finds no row at all.
    Wielded staff;
    // Subclass 0 is also what the any-weapon row carries, so only the class differs here: the
    // fallback stays within an item class.
    staff.main = {{4, 0}};
    EXPECT_EQ(sheathe::sheathe_kit(*catalog, staff, 0, true), std::nullopt);
}

TEST(SheatheRoad, DrawingPlaysAtTheUnitAndLeavingAMountPlaysTheDismountKit) {
    quarnel_app_test::sound_world::SoundWorld sw;
    // The first frame runs the start-up that loads the tables; the messages written below need
    // them in place.
    sw.frame();
    engine::Transform t;
    t.translation = glm::vec3(1.0f, 0.0f, 2.0f);
    Wielded gear;
    gear.main = {{2, 7}};
    gear.material_main = 1;
    const engine::Entity unit =
        sw.world().spawn(t, gear, quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, 55});
    // Same transform and gear as the unit but no NetEntity, so the missing component is the only
    // reason for its silence.
    const engine::Entity bodiless = sw.world().spawn(t, gear);
    quarnel_app::creature_anim::SheathSwapMessage draw;
    draw.entity = unit;
    draw.slot = 0;
    draw.stage = true;
    sw.world().write(draw);
    draw.entity = bodiless;  // not a replicated object: passed over
    sw.world().write(draw);
    sw.frame();
    auto heard = sw.heard();
    // Two messages went in and one kit came out. The fatal check also guards the indexing below.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kit, 21081u);
    EXPECT_EQ(heard[0].position, t.translation);

    // Only a unit's or player's mount field falling to 0 sounds.
    const auto change = [&](uint8_t type, uint16_t field, uint32_t before, uint32_t after) {
        // Every change names the same unit entity, so object type, field and values alone decide
        // whether it sounds.
        quarnel_app::net::FieldChanged c;
        c.entity = unit;
        c.object_type = type;
        c.field = field;
        c.old_value = before;
        c.new_value = after;
        return c;
    };
    // Three near misses share one frame, each failing a single condition: the value rises from 0,
    // the object type is wrong, or the field is 134 instead of 133.
    sw.world().write(change(4, 133, 0, 14338));  // mounting
    sw.world().write(change(5, 133, 14338, 0));  // a game object
    sw.world().write(change(3, 134, 14338, 0));  // another field
    sw.frame();
    EXPECT_TRUE(sw.heard().empty());
    // Differs from the silent game object's change only in its type, and from the other silent one
    // only in its field.
    sw.world().write(change(3, 133, 14338, 0));
    sw.frame();
    heard = sw.heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kit, 21090u);
    EXPECT_EQ(heard[0].position, t.translation);
}

}  // namespace
}  // namespace game_sound_sheathe_test_file
