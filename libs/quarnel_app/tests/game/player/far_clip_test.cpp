// The far clip setting moves the world view's far clip: clamped into 177-777, non-numbers refused,
// the saved configuration's value applied at start-up.
#include "quarnel_app/game/player/far_clip.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/plugin.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_world/view.hpp"

namespace game_player_far_clip_test_file {

namespace {

namespace fc = quarnel_app::player::far_clip;
using quarnel_app::cvars::CvarChanged;
using quarnel_world::view::ViewDistance;

// Checks the far clip setting twice: first the parsing of its text as a plain function, then the
// whole path in an app, where a CvarChanged event carries the text and the ViewDistance resource
// receives the result. The app tests share one running app, so a refused change is seen by the
// previous distance staying in place.
TEST(FarClip, TextBecomesAClampedDistance) {
    struct Case {
        const char* text;
        std::optional<float> want;
    };
    // Overflow and infinity count as very large numbers and end at 777, while nan has no place in
    // the range and is refused. Spaces around the number are accepted, but not inside it.
    const Case cases[] = {
        {"500", 500.0f}, {" 450.5 ", 450.5f}, {"+300", 300.0f}, {"100", 177.0f}, {"-5", 177.0f}, {"1e9", 777.0f},
        {"1e999", 777.0f}, {"inf", 777.0f}, {"far", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt},
        {"500x", std::nullopt}, {"5 00", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fc::far_clip_of(c.text), c.want) << '"' << c.text << '"';
}

// The start-up load announces the saved value as a change, as the settings plug-in does.
void announce_saved_far_clip(engine::World& world) { world.trigger(CvarChanged{"farclip", "350", "600"}); }

class FarClipApp : public ::testing::Test {
protected:
    void SetUp() override {
        app.world().init_resource<ViewDistance>();
        app.configure_sets(engine::Startup, engine::sets({quarnel_app::cvars::CvarLoad}));
        app.add_systems(engine::Startup,
                        engine::system<&announce_saved_far_clip>().in_set(quarnel_app::cvars::CvarLoad));
        fc::plugin(app);
        // The first update runs the start-up systems, so each test begins with the announced 600
        // already applied.
        app.update();
    }
    void change(const char* name, const char* value) {
        app.world().trigger(CvarChanged{name, "", value});
        app.update();
    }
    float far() { return app.world().res<ViewDistance>()->far_clip; }

    engine::App app;
};

TEST_F(FarClipApp, TheSavedValueAndLaterChangesReachTheView) {
    EXPECT_EQ(far(), 600.0f);
    // The name matches whatever its letter case.
    change("FarClip", "500");
    EXPECT_EQ(far(), 500.0f);
    change("farclip", "9000");
    EXPECT_EQ(far(), 777.0f);
    change("farclip", "lots");  // refused: the distance stays
    EXPECT_EQ(far(), 777.0f);
    // The value 200 is within the range, so it would show if a longer name sharing the prefix were
    // accepted.
    change("farclipx", "200");
    EXPECT_EQ(far(), 777.0f);
}

}  // namespace
}  // namespace game_player_far_clip_test_file
