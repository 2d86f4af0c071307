// The creation test driver: the look it reads from its variable and the one request it writes.
#include "quarnel_app/game/portrait/create_test.hpp"

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"

namespace quarnel_app::portrait::glue_booth {
namespace {

TEST(CreateTest, TheValueReadsAsEightFieldsWithDefaults) {
    struct Case {
        const char* value;
        CreateLook look;
    };
    // The third field is the one with a default of 1, so it tells a missing field from an
    // unreadable one: "4,1" leaves it at 1, while "3x" makes it 0. A number must fit 0 to 255: 300
    // reads as 0, not as the 44 that wrapping would give. Spaces around a field and a ninth field
    // are dropped.
    const Case cases[] = {
        {"", {0, 0, 1, 0, 0, 0, 0, 0}},  // one empty field: race 0, the rest defaults
        {"4,1", {4, 1, 1, 0, 0, 0, 0, 0}},
        {"4,,2", {4, 0, 2, 0, 0, 0, 0, 0}},
        {"300", {0, 0, 1, 0, 0, 0, 0, 0}},
        {"+5", {5, 0, 1, 0, 0, 0, 0, 0}},
        {"-5", {0, 0, 1, 0, 0, 0, 0, 0}},
        {"+", {0, 0, 1, 0, 0, 0, 0, 0}},
        {" 2 , 1 ,3x", {2, 1, 0, 0, 0, 0, 0, 0}},
        {"1,2,3,4,5,6,7,8,9", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"255,256", {255, 0, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_create_test(c.value), c.look) << "'" << c.value << "'";
}

struct CreateTestDriver : ::testing::Test {
    engine::World w;
    testing::NamedSystems systems{w};
    void run() { systems.run<&drive_create_test>("drive_create_test"); }
    // Knows the overlay by its z-index of 2000. It is a count and not a flag, so a second copy
    // laid by a later run would show as 2.
    size_t overlays() {
        size_t n = 0;
        for (auto [z] : w.query<const engine::GlobalZIndex&>()) n += z.v == 2000 ? 1 : 0;
        return n;
    }
};

TEST_F(CreateTestDriver, WritesTheLookOnceAndLaysTheGlueImageOverTheWindow) {
    engine::env::ScopedEnv env{{"QUARNEL_CREATE_TEST", "4,1"}};
    w.init_resource<GluePreview>();
    auto& images = w.init_resource<engine::Assets<engine::Image>>();
    // The overlay is made from the "glue" entry, so it has to be there before the first run.
    w.init_resource<PortraitImages>().entries.emplace("glue", PortraitImage{images.add(engine::Image::solid(1, 1, {0, 0, 0, 0}))});
    run();
    const GluePreview& preview = *w.res<GluePreview>();
    EXPECT_EQ(preview.scene, GlueScene{RaceScene{4}});
    // The inner parentheses keep the preprocessor from splitting the macro argument at the commas
    // between the braces.
    EXPECT_EQ(preview.look, GlueLook{(CreateLook{4, 1, 1, 0, 0, 0, 0, 0})});
    EXPECT_EQ(overlays(), 1u);
    // The screens own the request from then on.
    w.res_mut<GluePreview>()->look = NoLook{};
    // The variable is still set, so a driver that wrote on each run would put the 4,1 look back.
    run();
    EXPECT_EQ(w.res<GluePreview>()->look, GlueLook{NoLook{}});
    EXPECT_EQ(overlays(), 1u);
}

TEST_F(CreateTestDriver, NothingWithoutTheVariableOrTheImage) {
    {
        engine::env::ScopedEnv env{{"HOME", "/"}};
        w.init_resource<GluePreview>();
        run();
        EXPECT_EQ(w.res<GluePreview>()->look, GlueLook{NoLook{}});
    }
    // A world without PortraitImages: the request is still written, but no node is spawned.
    engine::World other;
    testing::NamedSystems again{other};
    engine::env::ScopedEnv env{{"QUARNEL_CREATE_TEST", "2"}};
    other.init_resource<GluePreview>();
    again.run<&drive_create_test>("drive_create_test");
    EXPECT_EQ(other.res<GluePreview>()->scene, GlueScene{RaceScene{2}});
    size_t nodes = 0;
    for (auto [n] : other.query<const engine::Node&>()) nodes += (void(n), 1);
    EXPECT_EQ(nodes, 0u);
}

}  // namespace
}  // namespace quarnel_app::portrait::glue_booth
