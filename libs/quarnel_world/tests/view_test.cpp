/*
 * Checks how environment text becomes the far clip and the two sample counts, how a requested
 * sample count is lowered to one the GPU offers, and how the plugin applies the near clip and
 * publishes camera poses. The environment cases build their settings while a ScopedEnv is alive,
 * because the variable is read when the value is constructed or the function called. The sample
 * count cases work on plain lists and need no device. The last case runs a whole App, since its
 * subject is the order of systems within an update.
 */
#include "quarnel_world/view.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/schedule.hpp"

namespace {

namespace view = quarnel_world::view;
using engine::gpu::Format;

// An environment holding one variable, or none when the value is null.
std::vector<std::pair<std::string, std::string>> one(const char* name, const char* value) {
    // Null must return before the pair is built: a std::string made from a null pointer is
    // undefined behaviour.
    if (!value) return {};
    return {{name, value}};
}

TEST(ViewEnv, FarClipAndBothMsaaReadings) {
    struct Case {
        const char* farclip;  // nullptr: unset
        float far;
    };
    // Numbers are held to 177..777, so 100 rises to 177, 1000 drops to 777 and 500.5 passes
    // unchanged. Text that is no number gives the unset value, 350. "nan" has its own row because
    // float parsers accept it and comparisons with it are false, so a range check alone may not
    // stop it.
    for (auto c : {Case{nullptr, 350}, Case{"100", 177}, Case{"1000", 777}, Case{"500.5", 500.5f}, Case{"", 350},
                   Case{"far", 350}, Case{"nan", 350}}) {
        engine::env::ScopedEnv env(one("QUARNEL_FARCLIP", c.farclip));
        EXPECT_FLOAT_EQ(view::ViewDistance{}.far_clip, c.far) << (c.farclip ? c.farclip : "unset");
    }
    struct Msaa {
        const char* value;
        uint32_t setting, camera;
    };
    // The same text is read twice with different limits and fallbacks. "8" stays 8 as the setting
    // but becomes 4 for the camera, and "32" is cut to 16 and 4. Unreadable text such as "4x", or
    // a number too large for 32 bits, acts as unset (1 and 4), while "0" and "off" bring the
    // camera down to 1 as well.
    for (auto c : {Msaa{nullptr, 1, 4}, Msaa{"+8", 8, 4}, Msaa{"8", 8, 4}, Msaa{"0", 1, 1}, Msaa{"32", 16, 4},
                   Msaa{"4x", 1, 4}, Msaa{"off", 1, 1}, Msaa{"2", 2, 2}, Msaa{"+", 1, 4}, Msaa{"-2", 1, 4},
                   Msaa{"99999999999", 1, 4}}) {
        engine::env::ScopedEnv env(one("QUARNEL_MSAA", c.value));
        EXPECT_EQ(view::MsaaSetting{}.samples, c.setting) << (c.value ? c.value : "unset");
        EXPECT_EQ(view::msaa_from_env(), c.camera) << (c.value ? c.value : "unset");
    }
}

TEST(ViewDistance, NearClipIsClampedAndNanIgnored) {
    view::ViewDistance d;
    d.set_nearclip(0);
    EXPECT_FLOAT_EQ(d.near_clip, 0.01f);
    d.set_nearclip(1);
    EXPECT_FLOAT_EQ(d.near_clip, 0.33f);
    // NaN leaves the value of the previous call in place, so this step depends on the one before
    // it.
    d.set_nearclip(std::nanf(""));
    EXPECT_FLOAT_EQ(d.near_clip, 0.33f);
}

TEST(Msaa, ClampsAgainstOfferedCounts) {
    EXPECT_EQ(view::MsaaFormats{}.clamp(8), 8u);
    EXPECT_EQ(view::clamp_to_supported(8, {}), 1u);
    EXPECT_EQ((view::MsaaFormats{{1, 2, 4}}).clamp(8), 4u);
    // One sample is accepted even when the list leaves it out. Otherwise the result is the largest
    // offered count not above the request, so 3 gives 2 below.
    EXPECT_EQ((view::MsaaFormats{{2, 4}}).clamp(1), 1u);
    EXPECT_EQ((view::MsaaFormats{{1, 2, 4}}).clamp(3), 2u);
}

TEST(Msaa, SampleCountsAreThoseAllThreeFormatsOffer) {
    engine::gpu::Caps caps;
    // The table is indexed by the format's numeric value, so it must have its size before the
    // writes below.
    caps.sample_counts.resize(16);
    caps.sample_counts[size_t(Format::RGBA16F)] = {1, 2, 4, 8, 16};
    caps.sample_counts[size_t(Format::Depth32F)] = {1, 2, 4, 8};
    caps.sample_counts[size_t(Format::RGBA8Srgb)] = {1, 2, 4, 6, 8};
    EXPECT_EQ(view::supported_sample_counts(caps, Format::RGBA16F, Format::Depth32F, Format::RGBA8Srgb),
              (std::vector<uint32_t>{1, 2, 4, 8}));
    // One format without counts empties the intersection, yet the result still holds 1, so there
    // is a count to fall back on.
    caps.sample_counts[size_t(Format::Depth32F)] = {};
    EXPECT_EQ(view::supported_sample_counts(caps, Format::RGBA16F, Format::Depth32F, Format::RGBA8Srgb),
              (std::vector<uint32_t>{1}));
}

TEST(Msaa, FinishLowersAnUnofferedRequestWithOneWarning) {
    // The log keeps its recent lines outside this test, so they are dropped first and the last
    // line can only come from the call below.
    engine::log::clear_recent();
    view::MsaaFormats formats;
    view::MsaaSetting setting;
    setting.samples = 8;
    view::apply_sample_counts({1, 2, 4}, formats, &setting);
    EXPECT_EQ(setting.samples, 4u);
    auto lines = engine::log::recent();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("WARN  quarnel_world::view: msaa: this GPU does not offer 8x \u2014 using 4x (it offers [1, 2, 4])"),
              std::string::npos)
        << lines.back();
    setting.samples = 4;
    view::apply_sample_counts({1, 2, 4}, formats, &setting);
    EXPECT_EQ(setting.samples, 4u);
}

TEST(ViewPlugin, StampsNearClipOnlyWhenItDiffersAndPublishesRootCameraPoses) {
    engine::App app;
    app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
    app.add_plugin(view::ViewPlugin{});
    auto& w = app.world();
    w.res_mut<view::ViewDistance>()->set_nearclip(0.2f);
    engine::Projection stamped;
    // This projection already carries the near clip set above, so the plugin has no reason to
    // write to the camera that gets it.
    std::get<engine::Perspective>(stamped.p).near = 0.2f;
    const auto root = w.spawn(view::WorldCamera{}, engine::Projection{}, engine::Transform::from_xyz(1, 2, 3),
                              engine::GlobalTransform{});
    const auto same = w.spawn(view::WorldCamera{}, stamped, engine::Transform{}, engine::GlobalTransform{});
    const auto parent = w.spawn(engine::Transform::from_xyz(5, 0, 0), engine::GlobalTransform{});
    const auto child = w.spawn(view::WorldCamera{}, engine::Projection{}, engine::Transform::from_xyz(1, 0, 0),
                               engine::GlobalTransform{}, engine::ChildOf{parent});
    int near_changes = 0;
    glm::vec3 pose_in_stream{0};
    app.add_systems(engine::Update,
                    engine::system("watch", [&](engine::Query<engine::Entity, engine::Changed<engine::Projection>> q) {
                        for (auto [e] : q)
                            if (e == same) ++near_changes;
                    }).after(view::CameraPoseSet));
    // The root camera's GlobalTransform is spawned without its pose, so reading (1, 2, 3) here
    // shows that the pose is published before the Stream stage. The test on x picks that camera,
    // as the other root one stands at the origin.
    app.add_systems(engine::Update, engine::system("stream", [&](engine::Query<const engine::GlobalTransform&, engine::With<view::WorldCamera>, engine::Without<engine::ChildOf>> q) {
                                        for (auto [g] : q)
                                            if (g.translation().x == 1) pose_in_stream = g.translation();
                                    }).in_set(quarnel_world::schedule::WorldStage::Stream));
    app.update();
    EXPECT_FLOAT_EQ(std::get<engine::Perspective>(w.get<engine::Projection>(root)->p).near, 0.2f);
    EXPECT_EQ(pose_in_stream, glm::vec3(1, 2, 3));
    EXPECT_EQ(w.get<engine::GlobalTransform>(root)->translation(), glm::vec3(1, 2, 3));
    // The child keeps whatever the engine's propagation gives it, not its local pose.
    EXPECT_NE(w.get<engine::GlobalTransform>(child)->translation(), glm::vec3(1, 0, 0));
    // A second update is needed: a plugin that wrote the near clip every frame would mark the
    // projection as changed again and push the count past 1.
    app.update();
    EXPECT_LE(near_changes, 1);  // spawned once, never rewritten
}

}  // namespace
