// The health plates over a small world: an orthographic world camera over an 800 × 600 window, the
// player at the origin, units around it, and an interface with a "WorldFrame" for the plate pool.
// Which units get plates, their alpha, the clicks on them, the switch writes and the lifecycle's
// reset and carried-over settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_app/game/vplates/drive.hpp"
#include "quarnel_app/game/vplates/legacy.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::vplates {
namespace {

using Fields = std::vector<std::pair<uint16_t, uint32_t>>;
using net::EntityKind;

// Row keys of the faction catalog below; unit_fields puts one of them into field 35 to choose a
// unit's side. They are separate from the group values 1 and 8 inside the templates.
constexpr uint32_t kPlayers = 2, kMonsters = 16;
constexpr uint64_t kMe = 1;

// Two sides that are hostile both ways: the players' enemy_group 8 is the monsters' faction_group,
// and the monsters' enemy_group 1 is the players'. The players' friend_group is their own group 1,
// which makes a second kPlayers unit friendly to the local player.
target::relations::Factions factions() {
    namespace fc = quarnel_formats::factions;
    fc::FactionTemplate players;
    players.faction_group = 1;
    players.friend_group = 1;
    players.enemy_group = 8;
    fc::FactionTemplate monsters;
    monsters.faction_group = 8;
    monsters.enemy_group = 1;
    return {fc::FactionCatalog::from_rows({{kPlayers, players}, {kMonsters, monsters}}, {})};
}

// Health, maximum health, level and faction template; more fields on top.
Fields unit_fields(uint32_t level, uint32_t faction, Fields extra = {}) {
    Fields f{{22, 50}, {28, 100}, {34, level}, {35, faction}};
    // Extras are appended, not merged, so a field may occur twice: the "no health" row yields {22,
    // 50} and later {22, 0}, and counts on the later pair winning in the object store.
    f.insert(f.end(), extra.begin(), extra.end());
    return f;
}

net::NetEntity body(EntityKind kind) {
    net::NetEntity e;
    e.kind = kind;
    return e;
}

// One self-contained world per test or case. Tests change its resources or run script in its
// interface, call frame(), then read the outcome from the resources and from the plate frames
// themselves.
struct PlateWorld {
    engine::World w;
    engine::Entity camera;

    PlateWorld() {
        engine::platform::Window window;
        window.physical = {800, 600};
        // Window, projection and interface screen share the 4:3 aspect (800 × 600, 80 × 60, 1024 ×
        // 768), so one scale per conversion serves both axes in the position tests.
        w.spawn(std::move(window), engine::platform::PrimaryWindow{});
        // 80 × 60 yards on 800 × 600 pixels: ten pixels a yard, looking down -z from the origin.
        camera = w.spawn(quarnel_world::view::WorldCamera{}, engine::Camera{},
                         engine::Projection{engine::Ortho{glm::vec2(80, 60), -1000, 1000}}, engine::GlobalTransform{});
        // The local player is the point from which distances are measured and the side from which
        // units count as hostile or friendly. The SelfPlayer marker is what the retirement test
        // looks for when it removes the player.
        w.spawn(net::SelfPlayer{}, body(EntityKind::Player), net::Guid{kMe}, engine::Transform::from_xyz(0, 0, 0),
                net::ObjectStore{net::ObjectFields::from_pairs(unit_fields(60, kPlayers, {{46, 0x8}}))});
        w.insert_resource(factions());
        // Enemy switch first, friendly second. Both start on so that a test gets plates without
        // running any script; tests about the switches set their own mode.
        w.insert_resource(VPlateMode{true, true});
        w.init_resource<VPlates>();
        w.init_resource<PlateHover>();
        w.init_resource<PlateClicks>();
        auto vm = quarnel_ui::script::UiScript::create();
        if (!vm) ADD_FAILURE() << vm.error().message;
        // The interface's screen: 768 units high, as wide as the window's aspect gives.
        vm->set_screen_size(1024, 768);
        // The frame has to exist under this global name before the first frame(), because the test
        // scripts find the plates as its children. It fills the screen from the bottom-left
        // corner, so its coordinates equal screen coordinates.
        EXPECT_TRUE(vm->run("local f = CreateFrame('Frame', 'WorldFrame') f:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 0, 0) "
                            "f:SetWidth(1024) f:SetHeight(768)"));
        // The world owns the interface from here on; vm() fetches it back from there.
        ui_script::install_vm(w, std::move(*vm));
    }
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }

    // The unit gets no plate until the next frame(). With the camera looking down -z, a negative z
    // lies in front of it, and each yard of x moves the plate by ten pixels.
    engine::Entity unit(uint64_t guid, glm::vec3 at, Fields fields, EntityKind kind = EntityKind::Unit) {
        return w.spawn(body(kind), net::Guid{guid}, engine::Transform::from_xyz(at.x, at.y, at.z),
                       net::ObjectStore{net::ObjectFields::from_pairs(fields)});
    }
    // Switch writes queued by script are applied first, so the plates driven right after already
    // follow the new mode. Tests that call apply_plate_verbs alone look at the mode without
    // touching the plates.
    void frame() {
        apply_plate_verbs(w);
        drive_vplates(w);
    }
    // What the pool shows: the plate frames under "WorldFrame" that are shown.
    int shown_plates() {
        auto n = vm().eval_integer(
            "local n = 0 for _, f in ipairs({WorldFrame:GetChildren()}) do if f:IsShown() then n = n + 1 end end return n");
        // A script error gives -1, which matches no expected count and so fails the comparison.
        return n ? int(*n) : -1;
    }
    // Asks the plate bookkeeping by entity, while shown_plates() counts real frames; checking both
    // catches the two drifting apart.
    bool plated(engine::Entity e) { return w.res<VPlates>()->shows(e); }
};

TEST(VPlates, WhichUnitsNearThePlayerCarryAPlate) {
    struct Case {
        const char* what;
        glm::vec3 at;
        Fields fields;
        bool plate;
        // Rows that leave the kind out are ordinary units.
        EntityKind kind = EntityKind::Unit;
    };
    // The usual spot (5, 0, -10) is about 11.2 yards away (the root of 125), well inside the
    // range, so those rows turn on their fields or kind alone. The two range rows lie straight
    // ahead, where the distance is simply 20 or 20.01: the limit itself still counts as near.
    const Case cases[] = {
        {"a hostile unit in view", {5, 0, -10}, unit_fields(60, kMonsters), true},
        {"exactly 20 yards away", {0, 0, -20}, unit_fields(60, kMonsters), true},
        {"20.01 yards away", {0, 0, -20.01f}, unit_fields(60, kMonsters), false},
        {"not selectable", {5, 0, -10}, unit_fields(60, kMonsters, {{46, 0x02000000}}), false},
        {"no health", {5, 0, -10}, unit_fields(60, kMonsters, {{22, 0}}), false},
        {"a ghost", {5, 0, -10}, unit_fields(60, kMonsters, {{138, 0x01000000}}), false},
        {"created without a summoner, flag 0x200", {5, 0, -10},
         unit_fields(60, kMonsters, {{14, 77}, {46, 0x200}}), false},
        {"created with a summoner, flag 0x200", {5, 0, -10},
         unit_fields(60, kMonsters, {{14, 77}, {12, 77}, {46, 0x200}}), true},
        {"created without a summoner, no flag", {5, 0, -10}, unit_fields(60, kMonsters, {{14, 77}}), true},
        {"a friendly unit", {5, 0, -10}, unit_fields(60, kPlayers), true},
        {"a friendly player", {5, 0, -10}, unit_fields(60, kPlayers, {{46, 0x8}}), true, EntityKind::Player},
        {"a game object", {5, 0, -10}, unit_fields(60, kMonsters), false, EntityKind::GameObject},
    };
    for (const Case& c : cases) {
        // A new world for each row, or the plate of an earlier unit would be counted by
        // shown_plates().
        PlateWorld s;
        const engine::Entity e = s.unit(0xF130000000000010, c.at, c.fields, c.kind);
        s.frame();
        EXPECT_EQ(s.plated(e), c.plate) << c.what;
        EXPECT_EQ(s.shown_plates(), c.plate ? 1 : 0) << c.what;
    }
}

TEST(VPlates, EachSwitchShowsItsSideAndBothOffRetireEveryPlate) {
    struct Case {
        VPlateMode mode;
        bool hostile, friendly;
    };
    const Case cases[] = {
        {{true, true}, true, true}, {{true, false}, true, false}, {{false, true}, false, true}, {{false, false}, false, false}};
    for (const Case& c : cases) {
        PlateWorld s;
        // Ten yards apart means 100 pixels, a full plate width, so the two plates have room side
        // by side.
        const engine::Entity hostile = s.unit(0x10, {-5, 0, -10}, unit_fields(60, kMonsters));
        const engine::Entity friendly = s.unit(0x11, {5, 0, -10}, unit_fields(60, kPlayers));
        s.frame();  // both up first, so that the switches have something to retire
        *s.w.res_mut<VPlateMode>() = c.mode;
        // The mode was written straight into the resource with no script write queued, so this
        // frame works with exactly c.mode.
        s.frame();
        EXPECT_EQ(s.plated(hostile), c.hostile) << c.mode.enemy << c.mode.friendly;
        EXPECT_EQ(s.plated(friendly), c.friendly) << c.mode.enemy << c.mode.friendly;
        EXPECT_EQ(s.shown_plates(), int(c.hostile) + int(c.friendly)) << c.mode.enemy << c.mode.friendly;
    }
}

// Health stays at the 50 from unit_fields and the enemy switch is on, so only the dynamic flag can
// withhold the plate.
TEST(VPlates, AHostileCorpseGetsNoPlateEvenWithTheEnemySwitch) {
    PlateWorld s;
    // Dynamic flag 0x20: the unit reads as dead while it still reports health.
    const engine::Entity e = s.unit(0x10, {5, 0, -10}, unit_fields(60, kMonsters, {{143, 0x20}}));
    s.frame();
    EXPECT_FALSE(s.plated(e));
}

TEST(VPlates, OnlyTheSelectedUnitsPlateKeepsFullAlpha) {
    PlateWorld s;
    const engine::Entity a = s.unit(0x10, {-5, 0, -10}, unit_fields(60, kMonsters));
    const engine::Entity b = s.unit(0x11, {5, 0, -10}, unit_fields(60, kMonsters));
    // Runs a frame first so that a selection changed since the last call takes effect. Hidden
    // children are listed too, so two values also mean that the pool made just two frames. Sorting
    // removes any dependence on the order of the children.
    const auto alphas = [&] {
        s.frame();
        return s.vm()
            .eval_string("local t = {} for _, f in ipairs({WorldFrame:GetChildren()}) do "
                         "t[#t + 1] = string.format('%.3f', f:GetAlpha()) end table.sort(t) return table.concat(t, ' ')")
            .value_or("error");
    };
    EXPECT_EQ(alphas(), "1.000 1.000") << "nothing selected";
    // Until here the world holds no Selection resource at all, and that absence counts as nothing
    // selected: both plates keep full alpha.
    s.w.insert_resource(target::Selection{0x11, std::nullopt, b});
    EXPECT_EQ(alphas(), "0.698 1.000");
    EXPECT_TRUE(s.plated(a) && s.plated(b));
}

TEST(VPlates, ClicksOnAPlateReachTargetingByButton) {
    PlateWorld s;
    const engine::Entity e = s.unit(0x10, {5, 0, -10}, unit_fields(60, kMonsters));
    s.frame();
    // With a single unit, child 1 is its plate. The clicks are only recorded by the interface
    // here; the next frame() carries them into PlateClicks.
    ASSERT_TRUE(s.vm().run("local p = ({WorldFrame:GetChildren()})[1] p:Click('RightButton') p:Click('LeftButton') p:Click('MiddleButton')"));
    s.frame();
    const auto* clicks = s.w.res<PlateClicks>();
    EXPECT_EQ(clicks->right, std::vector<engine::Entity>{e});
    // Two entries from one left click and one middle click: any button here other than the right
    // one counts as left.
    EXPECT_EQ(clicks->left, (std::vector<engine::Entity>{e, e}));
    // A further frame without new clicks must neither clear the list nor add the old clicks again.
    s.frame();
    EXPECT_EQ(s.w.res<PlateClicks>()->left.size(), 2u) << "the clicks wait until targeting takes them";
}

TEST(VPlates, PlatesStandOverTheirUnitsWithoutOverlapping) {
    PlateWorld s;
    // Two units at the same spot: the second plate moves clear of the first.
    s.unit(0x10, {5, 0, -10}, unit_fields(60, kMonsters));
    s.unit(0x11, {5, 0, -10}, unit_fields(60, kMonsters));
    s.frame();
    // A diagonal of 1000 pixels: plates of 100 × 25 pixels; 600 / 768 pixels an interface unit.
    s.vm().resolve();
    // Frame sizes come back in interface units: 100 × 25 pixels are 128 × 32 units, which the
    // factor s_ui = 0.78125 turns back into pixels.
    const auto rects = s.vm().eval("local t = {} for _, f in ipairs({WorldFrame:GetChildren()}) do "
                                   "local l, b, w, h = f:GetLeft(), f:GetBottom(), f:GetWidth(), f:GetHeight() t[#t + 1] = string.format('%.1f %.1f %.1f %.1f', l, b, w, h) "
                                   "end return unpack(t)");
    ASSERT_TRUE(rects) << rects.error().message;
    ASSERT_EQ(rects->size(), 2u);
    const float s_ui = 600.0f / 768.0f;
    std::vector<std::pair<float, float>> spots;
    for (const std::string& r : *rects) {
        float l = 0, b = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(r.c_str(), "%f %f %f %f", &l, &b, &w, &h), 4) << r;
        EXPECT_NEAR(w * s_ui, 100, 0.2) << r;
        EXPECT_NEAR(h * s_ui, 25, 0.2) << r;
        spots.emplace_back(l * s_ui, b * s_ui);
    }
    // The unit's head point (5, 0.667) lands at (450, 293.3) on the screen.
    const bool one_in_place = std::ranges::any_of(spots, [](auto p) {
        // The head point is 400 + 5 · 10 = 450 across and 300 - 6.67 = 293.3 down. The plate is
        // centred on it, so its left edge is 450 - 50 = 400, and its top edge sits at that height.
        // GetBottom counts upwards, hence 600 minus the bottom plus 25. Either plate may be the
        // one left in place.
        return std::abs(p.first - 400) < 0.6f && std::abs(600 - (p.second + 25) - 293.3f) < 0.6f;
    });
    EXPECT_TRUE(one_in_place) << (*rects)[0] << " / " << (*rects)[1];
    // Clearance along one axis is enough to keep two rectangles apart. Half a pixel of slack under
    // 100 and 25 absorbs rounding.
    const bool apart = std::abs(spots[0].first - spots[1].first) >= 99.5f || std::abs(spots[0].second - spots[1].second) >= 24.5f;
    EXPECT_TRUE(apart) << (*rects)[0] << " / " << (*rects)[1];
}

TEST(VPlates, ThePlateUnderThePointerIsHandedToTargetingAndLit) {
    PlateWorld s;
    const engine::Entity e = s.unit(0x10, {5, 0, -10}, unit_fields(60, kMonsters));
    s.frame();
    EXPECT_EQ(s.w.res<PlateHover>()->unit, std::nullopt);
    // The head point lands at (450, 293.3) pixels: the plate spans 400..500 by 293..318, which is
    // 512..640 by 360.96..392.96 interface units from the bottom.
    s.vm().resolve();
    (void)s.vm().mouse_move(576, 376);
    // The pointer at (576, 376) is inside the plate's span. Checking the interface's own answer
    // first separates a missed hit from a failed hand-over; the frame below then turns this GUID
    // into the entity.
    ASSERT_EQ(s.vm().hovered_nameplate(), std::optional<uint64_t>(0x10));
    s.frame();
    EXPECT_EQ(s.w.res<PlateHover>()->unit, std::optional(e));
    (void)s.vm().mouse_move(10, 10);
    s.frame();
    EXPECT_EQ(s.w.res<PlateHover>()->unit, std::nullopt) << "the hover is this frame's only";
}

TEST(VPlates, WithoutThePlayerOrTheWorldCameraEveryPlateRetires) {
    struct Case {
        const char* what;
        bool drop_player, drop_camera;
    };
    const Case cases[] = {{"no local player", true, false}, {"no world camera", false, true}};
    for (const Case& c : cases) {
        PlateWorld s;
        const engine::Entity e = s.unit(0x10, {5, 0, -10}, unit_fields(60, kMonsters));
        s.frame();
        // Without a plate up at this point, the zero below would prove nothing about retiring it.
        ASSERT_EQ(s.shown_plates(), 1) << c.what;
        if (c.drop_camera) s.w.despawn(s.camera);
        if (c.drop_player) {
            // Collected first and despawned afterwards, so that no entity vanishes while the query
            // is still walking over them.
            std::vector<engine::Entity> self;
            for (auto [p] : s.w.query<engine::Entity, engine::With<net::SelfPlayer>>()) self.push_back(p);
            for (engine::Entity p : self) s.w.despawn(p);
        }
        s.frame();
        EXPECT_FALSE(s.plated(e)) << c.what;
        EXPECT_EQ(s.shown_plates(), 0) << c.what;
    }
}

TEST(VPlates, ASwitchShownAndHiddenInOneFrameChangesAndLogsNothing) {
    PlateWorld s;
    *s.w.res_mut<VPlateMode>() = VPlateMode{};
    // Counts the switch messages in the recent log; clear_recent() below makes the count start
    // from nothing.
    const auto logged = [] {
        size_t n = 0;
        for (const auto& line : engine::log::recent()) n += line.find("nameplates: enemy") != std::string::npos;
        return n;
    };
    engine::log::clear_recent();
    // Both writes are applied together, and the end state, enemy off, equals the start, so there
    // is no change to store or report.
    ASSERT_TRUE(s.vm().run("ShowNameplates() HideNameplates()"));
    apply_plate_verbs(s.w);
    EXPECT_EQ(*s.w.res<VPlateMode>(), VPlateMode{});
    EXPECT_EQ(logged(), 0u);
    ASSERT_TRUE(s.vm().run("ShowFriendNameplates()"));
    apply_plate_verbs(s.w);
    EXPECT_EQ(*s.w.res<VPlateMode>(), (VPlateMode{false, true}));
    EXPECT_EQ(logged(), 1u);
    bool said = false;
    // The message names both switches even though only the friendly one moved.
    for (const auto& line : engine::log::recent()) said |= line.find("nameplates: enemy OFF, friendly ON") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(VPlates, WorldEntryDropsQueuedSwitchesAndStartsWithPlatesOff) {
    PlateWorld s;
    ASSERT_TRUE(s.vm().run("ShowNameplates() ShowFriendNameplates()"));
    // The fixture's mode is on for both sides and two more writes are waiting, so the reset has to
    // clear the mode and the queue alike.
    clear_at_world_entry(s.w);
    EXPECT_EQ(*s.w.res<VPlateMode>(), VPlateMode{});
    apply_plate_verbs(s.w);
    EXPECT_EQ(*s.w.res<VPlateMode>(), VPlateMode{}) << "the queued writes went with the reset";
}

TEST(VPlatesLegacy, OldSettingsBecomeGlobalsOnceAndLeaveTheSettingsFile) {
    cvars::Cvars store;
    // The entries pin down the reading rules: names match in any case, blanks around the value are
    // ignored, and the word "true" does not count as on, so the friendly setting is carried as
    // false.
    store.file_entries = {{"nameplateShowEnemies", " 1 "}, {"NAMEPLATESHOWFRIENDS", "true"}, {"other", "1"}};
    const LegacySettings carried = take_legacy_settings(store);
    EXPECT_EQ(carried, (LegacySettings{{"NAMEPLATES_ON", true}, {"FRIENDNAMEPLATES_ON", false}}));
    EXPECT_EQ(take_legacy_settings(store), LegacySettings{}) << "carried once";
    // Only the unrelated "other" entry is left in the store.
    ASSERT_EQ(store.file_entries.size(), 1u);

    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm);
    // Each global starts at the opposite of the value to be seated, so a write that did not happen
    // would show.
    ASSERT_TRUE(vm->run("NAMEPLATES_ON = false FRIENDNAMEPLATES_ON = true"));
    engine::log::clear_recent();
    // The middle name is script text rather than a plain global name. It must not run, so X stays
    // nil, and it only causes a warning; the entry after it is still seated.
    seat_legacy_settings(*vm, {{"NAMEPLATES_ON", true}, {"X = 1 os = nil --", true}, {"FRIENDNAMEPLATES_ON", false}});
    EXPECT_EQ(vm->eval_string("tostring(NAMEPLATES_ON) .. ' ' .. tostring(FRIENDNAMEPLATES_ON) .. ' ' .. tostring(X)")
                  .value_or("error"),
              "true false nil");
    bool warned = false;
    for (const auto& line : engine::log::recent()) warned |= line.find("nameplates: carrying X = 1") != std::string::npos;
    EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace quarnel_app::vplates
