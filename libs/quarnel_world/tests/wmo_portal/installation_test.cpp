// The fixture installation's hut, placed turned and moved: the camera walks in through the open
// side, the flood claims it for the first room and sees the second through the door, the outdoor
// scenery is hidden while inside (the hut has no window) and shown again outside, the viewer's
// interior keys follow, and a click at the centre of the screen picks the crate in the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_world/wmo_portal/plugin.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "quarnel_world/tests/wmo_portal/building.hpp"

namespace {

using namespace quarnel_world::wmo_portal;
namespace inst = quarnel_fixtures::installation;

std::string normal_name(std::string_view s) {
    std::string out(s.starts_with("mpq://") ? s.substr(6) : s);
    for (char& c : out) c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

WmoModel load_hut() {
    const auto archives = inst::archives();
    auto find = [&](std::string_view name) -> std::optional<std::vector<uint8_t>> {
        for (const auto& a : archives)
            for (const auto& f : a.files)
                if (normal_name(f.name) == normal_name(name)) return f.data;
        return std::nullopt;
    };
    auto root = find(inst::kWmoPath);
    if (!root) throw std::runtime_error("the fixture has no hut");
    auto m = quarnel_assets::wmo::load_wmo_model(*root, inst::kWmoPath, find,
                                                 [](std::string_view) { return engine::Handle<engine::Image>(); });
    if (!m) throw std::runtime_error(m.error().to_string());
    return std::move(*m);
}

TEST(FixtureHut, WalkingInAndOutSwitchesTheInteriorAndAClickPicksTheCrate) {
    engine::App app;
    app.add_plugin(WmoPortalPlugin{});
    app.add_plugin(exterior_cull::ExteriorCullPlugin{});
    app.add_plugin(pick::InteractPlugin{});
    auto& w = app.world();
    auto& models = w.init_resource<engine::Assets<WmoModel>>();
    WmoModel hut = load_hut();
    ASSERT_EQ(hut.groups.size(), inst::kWmoGroups);
    ASSERT_FALSE(hut.portals.empty());
    const auto crate_at = hut.doodads.at(0).position;

    Affine placement;
    placement.linear = glm::mat3_cast(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    placement.translation = {100, 5, 50};
    const auto building = w.spawn(WmoPortalInstance::spawned(placement, models.add(std::move(hut)), inst::kWmoGroups));
    auto world_at = [&](glm::vec3 file) { return placement.apply(file_to_local(file)); };

    // Ground outside, ahead of the open side.
    const auto ground = w.spawn(exterior_cull::ExteriorScene{}, engine::GlobalTransform{glm::translate(glm::mat4(1.0f), world_at({-20, 5, 0}))},
                                engine::Aabb{{0, 0, 0}, {5, 0.1f, 5}}, engine::Visibility::Inherited);
    // The crate, picked by its box.
    const auto crate = w.spawn(engine::GlobalTransform{glm::translate(glm::mat4(1.0f), world_at({crate_at[0], crate_at[1], 0.5f}))},
                               engine::Aabb{{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, pick::PickBox{}, engine::ViewVisibility{true},
                               pick::WorldObject{"World\\Generic\\Crate.m2", "emitters: 0", 1, 0});

    const auto camera = w.spawn(quarnel_world::view::WorldCamera{}, wmo_portal_test::square_projection(), engine::GlobalTransform{});
    auto look = [&](glm::vec3 file, glm::vec3 toward_file) {
        const glm::vec3 eye = world_at(file);
        w.get_mut<engine::GlobalTransform>(camera)->m =
            engine::Transform::looking_at(eye, world_at(toward_file), {0, 1, 0}).matrix();
        app.update();
    };
    auto hidden = [&](engine::Entity e) { return *w.get<engine::Visibility>(e) == engine::Visibility::Hidden; };

    // Outside the open end of the first room, looking in along +x: no claim, nothing hidden.
    look({-10, 5, 2}, {10, 5, 2});
    EXPECT_FALSE(w.res<CameraInteriorClaim>()->claim);
    EXPECT_TRUE(w.res<ExteriorWindows>()->unrestricted());
    EXPECT_FALSE(hidden(ground));
    EXPECT_FALSE(w.res<interior::PlayerWmoRoom>()->room);

    // Inside the first room: claimed, the second room seen through the door, no window outside.
    look({5, 5, 2}, {15, 5, 2});
    ASSERT_TRUE(w.res<CameraInteriorClaim>()->claim);
    EXPECT_EQ(w.res<CameraInteriorClaim>()->claim->room, (WmoRoom{building, 0}));
    EXPECT_EQ(w.get<WmoPortalInstance>(building)->visible, (std::vector<bool>{true, true}));
    EXPECT_EQ(*w.res<ExteriorWindows>(), ExteriorWindows{std::vector<NdcRect>{}});
    EXPECT_TRUE(hidden(ground));
    EXPECT_EQ(w.res<interior::CurrentWmoInterior>()->keys, (interior::WmoInteriorKeys{inst::kWmoId, 0, 100}));
    EXPECT_EQ(w.res<interior::PlayerWmoRoom>()->room, (WmoRoom{building, 0}));
    EXPECT_EQ(w.res<exterior_cull::ExteriorCullVerdict>()->scenery_hidden, 1u);

    // Facing the crate, a click in the middle of the screen picks it.
    look({5, 5, 2}, {crate_at[0], crate_at[1], 0.5f});
    const pick::PickCamera pick_camera{wmo_portal_test::square_projection().clip_from_view(), {0, 0, 640, 640}};
    const std::vector<engine::Entity> candidates{crate, building};
    const auto hit = pick::WorldPick{w}.at_cursor({320, 320}, pick_camera, *w.get<engine::GlobalTransform>(camera), candidates);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, crate);
    EXPECT_EQ(hit->info->path, "World\\Generic\\Crate.m2");

    // Through the door into the second room, then back out into the open.
    look({15, 5, 2}, {5, 5, 2});
    EXPECT_EQ(w.res<CameraInteriorClaim>()->claim->room.group, 1);
    EXPECT_EQ(w.res<interior::CurrentWmoInterior>()->keys->group_id, 101u);
    look({-10, 5, 2}, {10, 5, 2});
    EXPECT_FALSE(w.res<CameraInteriorClaim>()->claim);
    EXPECT_TRUE(w.res<ExteriorWindows>()->unrestricted());
    EXPECT_FALSE(hidden(ground));
    EXPECT_FALSE(w.res<interior::CurrentWmoInterior>()->keys);
}

}  // namespace
