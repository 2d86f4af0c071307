// The target plug-in's own behaviour: the press latch, the settings observer and the mouse-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/target/plugin.hpp"

namespace interface_target_plugin_test_file {

namespace {

namespace tg = quarnel_app::target;
using engine::platform::MouseButton;

// The entity is optional so that a test can build a hover that has a unit GUID but no entity, as
// the mouse-over test does in its last check.
tg::Hovered hovered_unit(uint64_t guid, std::optional<engine::Entity> entity, float distance) {
    tg::Hovered h;
    h.unit = guid;
    h.unit_entity = entity;
    h.distance = distance;
    return h;
}
// The object's GUID is fixed because the tests vary its distance alone. Where no object is under
// the cursor, they use a default HoveredObject instead.
tg::HoveredObject hovered_object(engine::Entity entity, float distance) {
    tg::HoveredObject o;
    o.object = 0x50;
    o.entity = entity;
    o.distance = distance;
    return o;
}

TEST(TargetPressLatch, LatchesOnlyALoneLeftOrRightPress) {
    struct Case {
        const char* what;
        std::vector<MouseButton> held;     // down before this frame
        std::vector<MouseButton> pressed;  // went down this frame
        bool latched;
    };
    const Case cases[] = {
        {"left alone", {}, {MouseButton::Left}, true},
        {"right alone", {}, {MouseButton::Right}, true},
        {"left while right is held (mouse look)", {MouseButton::Right}, {MouseButton::Left}, false},
        {"right while left is held", {MouseButton::Left}, {MouseButton::Right}, false},
        {"both in one frame", {}, {MouseButton::Left, MouseButton::Right}, false},
        {"middle", {}, {MouseButton::Middle}, false},
        {"left with middle held", {MouseButton::Middle}, {MouseButton::Left}, true},
        {"nothing went down", {MouseButton::Left}, {}, false},
    };
    // Each case gets a world of its own, so a press latched by one case cannot pass for the result
    // of the next.
    for (const auto& c : cases) {
        engine::World w;
        engine::platform::InputState input;
        for (auto b : c.held) input.mouse.press(b);
        // The clear ends the earlier frame: the held buttons stay down but no longer count as
        // having just gone down. Without it, the case with Left held and nothing pressed would
        // look like a fresh lone press and latch.
        input.mouse.clear();
        for (auto b : c.pressed) input.mouse.press(b);
        w.insert_resource(input);
        const engine::Entity unit{7, 0};
        w.insert_resource(hovered_unit(0x42, unit, 12.0f));
        w.insert_resource(tg::HoveredObject{});
        // The occlusion, the cursor and the fork get values that can be recognised later, because
        // the latch has to take over all of them together with the hovered unit.
        w.insert_resource(tg::PickOcclusion{glm::vec3(1, 2, 3), 30.0f});
        w.insert_resource(tg::WorldCursor{true, tg::CursorKind::Attack});
        w.insert_resource(tg::AttackFork{true});
        tg::PressPick before;
        // The earlier press carries 0x99 while the hover carries 0x42, so the checks can tell a
        // kept press from an overwritten one.
        before.hovered = hovered_unit(0x99, std::nullopt, 0.0f);
        w.insert_resource(before);
        const auto id = w.register_system("latch", &tg::latch_press_pick);
        ASSERT_TRUE(w.run_system(id));
        const tg::PressPick& press = *w.res<tg::PressPick>();
        if (c.latched) {
            EXPECT_EQ(press.hovered.unit, 0x42u) << c.what;
            EXPECT_EQ(press.occlusion.distance, 30.0f) << c.what;
            EXPECT_EQ(press.cursor, (tg::WorldCursor{true, tg::CursorKind::Attack})) << c.what;
            EXPECT_TRUE(press.fork.value) << c.what;
        } else {
            // Comparing the whole struct also catches a latch that refuses the press but has
            // already written one of its fields.
            EXPECT_EQ(press, before) << c.what << ": the last press is kept";
        }
    }
}

// Every member of the chain is in the running chain; the right click's cursor payload is seen to
// before the clicks act.
TEST(TargetChain, EveryMemberRunsAndTheCursorPayloadComesFirstAmongTheClicks) {
    std::vector<std::string_view> names;
    for (const auto& m : tg::target_chain()) {
        EXPECT_NE(m.make, nullptr) << m.name;
        names.push_back(m.name);
    }
    // A name that is not in the chain gives names.size(), one past the last index. That is why the
    // payload's position is checked against the size before it is compared with the others.
    const auto at = [&](std::string_view name) { return std::ranges::find(names, name) - names.begin(); };
    const auto payload = at("quarnel_app::target::click::world_right_click_payload");
    ASSERT_LT(size_t(payload), names.size());
    EXPECT_LT(payload, at("quarnel_app::target::click::select_on_plate_click"));
    EXPECT_LT(at("quarnel_app::target::click::select_on_plate_click"), at("quarnel_app::target::click::select_on_click"));
    EXPECT_LT(at("quarnel_app::target::click::select_on_click"), at("quarnel_app::target::click::act_on_right_click"));
}

TEST(TargetSettings, CvarSwitchesInAnyCase) {
    struct Case {
        const char* name;
        const char* value;
        bool on;
    };
    // A value switches the cvar on when it reads as a number other than zero: " 1 " with its
    // spaces, "0.5" and "-1" do. Zero, an empty string and words such as "yes" switch it off.
    const Case cases[] = {
        {"assistAttack", " 1 ", true},   {"ASSISTATTACK", "0.5", true},   {"assistattack", "-1", true},
        {"AssistAttack", "yes", false},  {"assistAttack", "", false},     {"assistAttack", "0", false},
        {"DeselectOnClick", "0", false}, {"deselectonclick", "abc", false}, {"deselectOnClick", " 2", true},
    };
    for (const auto& c : cases) {
        // The length of the name tells which switch a case is about, whatever its letter case:
        // assistAttack has 12 characters and deselectOnClick has 15.
        const bool assist = std::string(c.name).size() == std::string("assistAttack").size();
        // The switch the case is not about starts as true and must still be true at the end. For
        // assistAttack set to "0", both start as true and only AssistAttack may turn false.
        engine::World w;
        // Each switch starts from the opposite of the expected value, so the observer has to write it.
        w.insert_resource(tg::ClickConfig{assist || !c.on});
        w.insert_resource(tg::AssistAttack{!assist || !c.on});
        w.add_observer(&tg::on_cvar);
        w.trigger(quarnel_app::cvars::CvarChanged{c.name, "", c.value});
        if (assist) {
            EXPECT_EQ(w.res<tg::AssistAttack>()->value, c.on) << c.name << "=" << c.value;
            EXPECT_TRUE(w.res<tg::ClickConfig>()->deselect_on_click) << c.name;
        } else {
            EXPECT_EQ(w.res<tg::ClickConfig>()->deselect_on_click, c.on) << c.name << "=" << c.value;
            EXPECT_TRUE(w.res<tg::AssistAttack>()->value) << c.name;
        }
    }
    engine::World w;
    w.insert_resource(tg::ClickConfig{});
    w.insert_resource(tg::AssistAttack{});
    w.add_observer(&tg::on_cvar);
    // A cvar with another name must leave both switches at their defaults, true and false. The
    // value "0" would clear deselect_on_click if the observer ignored the name.
    w.trigger(quarnel_app::cvars::CvarChanged{"autoSelfCast", "", "0"});
    EXPECT_TRUE(w.res<tg::ClickConfig>()->deselect_on_click);
    EXPECT_FALSE(w.res<tg::AssistAttack>()->value);
}

TEST(TargetHover, MouseoverGivesWayToANearerObject) {
    const engine::Entity unit{3, 0}, object{4, 0};
    const tg::Hovered hovered = hovered_unit(0x42, unit, 12.0f);
    struct Case {
        tg::HoveredObject object;
        bool unit_wins;
    };
    // The unit is 12 yards away. An object at 5 takes the mouse-over from it, one at 20 does not,
    // and a tie at 12 goes to the unit, so the object must be strictly nearer.
    const Case cases[] = {
        {{}, true},
        {hovered_object(object, 5.0f), false},
        {hovered_object(object, 12.0f), true},
        {hovered_object(object, 20.0f), true},
    };
    for (const auto& c : cases) {
        const auto over = hovered.mouseover(c.object);
        EXPECT_EQ(over.has_value(), c.unit_wins) << c.object.distance;
        if (over) {
            EXPECT_EQ(*over, (std::pair{unit, uint64_t(0x42)}));
        }
    }
    // Even with no object competing, a hovered GUID without an entity gives no mouse-over, since
    // the result has to name the entity as well.
    EXPECT_FALSE(hovered_unit(0x42, std::nullopt, 0.0f).mouseover({})) << "no entity";
}

}  // namespace
}  // namespace interface_target_plugin_test_file
