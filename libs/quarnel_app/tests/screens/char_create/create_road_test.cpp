// The whole road of a new player against the fake logon and world servers: logged in, the realm
// picked, an empty character list, Create New Character, an Orc Warrior chosen and named, Accept;
// the server creates him and lists him, the list comes up with him selected, and Enter World logs
// him in and brings the client into the world.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/screens/char_create/selection.hpp"
#include "quarnel_app/screens/char_select/screen.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/screens/screens_road.hpp"
#include "quarnel_world/schedule.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace screens_char_create_create_road_test_file {

namespace {

using namespace std::chrono_literals;
using quarnel_app::char_create::CreateAction;
using quarnel_app::char_create::CreateSelection;
using quarnel_app::char_select::screen::CharSelectUi;
using quarnel_app::char_select::screen::SelectAction;
using screens_road::ClientState;
using screens_road::ScreensRoad;
namespace fx = quarnel_fixtures::world;

// The GUID the roster server gives the first character it creates.
constexpr uint64_t kGrom = 0x100;

auto create_kind(CreateAction::Kind kind, uint8_t a = 0) {
    return [kind, a](const CreateAction& c) { return c.kind == kind && c.a == a; };
}

TEST(CreateRoad, AnOrcWarriorCreatedFromAnEmptyListEntersTheWorld) {
    ScreensRoad road("create-road", {});
    // Once logged in, the character stands at served (3, 4) with his own unit.
    road.servers.in_world = [](screens_road::WorldPeer& s) {
        const uint64_t me = kGrom;
        s.send(0x236, fx::Out{}.u32(0).vec3(3, 4, 0).f32(0.0f).bytes);
        s.send(0x0A9, fx::UpdateObject{}.create(me, 4, road_test::living_at(3, 4), road_test::own_unit_fields(me)).body());
        while (s.read().first < 0xFFFE) {
        }
    };
    ASSERT_TRUE(road.log_in_to_test());
    EXPECT_TRUE(road.roster().characters.empty());

    ASSERT_TRUE(road.click<SelectAction>([](const SelectAction& a) { return a.tag == SelectAction::Tag::CreateNew; }));
    ASSERT_TRUE(road.frames_until([&] { return road.state() == ClientState::CharCreate; }));
    ASSERT_TRUE(road.click<CreateAction>(create_kind(CreateAction::Race, 2))) << "the Orc's race button";
    ASSERT_TRUE(road.click<CreateAction>(create_kind(CreateAction::Class, 0))) << "the first class slot, Warrior";
    const CreateSelection& chosen = *road.w.res<CreateSelection>();
    EXPECT_EQ(chosen.race, 2);
    EXPECT_EQ(chosen.class_id, 1);
    road.type("Grom");
    EXPECT_EQ(chosen.name_box.text, "Grom");
    ASSERT_TRUE(road.click<CreateAction>(create_kind(CreateAction::Accept)));

    ASSERT_TRUE(road.frames_until([&] { return road.state() == ClientState::CharSelect && !road.roster().characters.empty(); }))
        << "the success brings the list back";
    const auto creates = road.servers.first.creates();
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].name, "Grom");
    EXPECT_EQ(creates[0].race, 2);
    EXPECT_EQ(creates[0].class_, 1);
    EXPECT_EQ(creates[0].gender, 0);
    EXPECT_EQ(creates[0].look, chosen.look);
    ASSERT_TRUE(road.frames_until([&] {
        const auto* selected = road.roster().selected_character();
        return selected && selected->name == "Grom";
    })) << "the new character is selected";
    EXPECT_EQ(chosen.pending, 0);

    ASSERT_TRUE(road.click<SelectAction>([](const SelectAction& a) { return a.tag == SelectAction::Tag::EnterWorld; }));
    ASSERT_TRUE(road.frames_until([&] { return road.servers.first.login().has_value(); })) << "Enter World sends the login";
    EXPECT_EQ(road.servers.first.login(), std::optional<uint64_t>(kGrom));
    ASSERT_TRUE(road.frames_until([&] { return road.state() == ClientState::InWorld; }));
    ASSERT_TRUE(road.frames_until([&] { return road.w.res<quarnel_app::net::GuidIndex>()->map.contains(kGrom); }))
        << "the world mirrors the character's unit";
    EXPECT_TRUE(road.w.res<quarnel_world::schedule::WorldLive>()->live) << "the world is live";
    const size_t select_roots = road.w.query<engine::Entity, engine::With<CharSelectUi>>().count();
    EXPECT_EQ(select_roots, 0u) << "the character list is gone";
}

}  // namespace
}  // namespace screens_char_create_create_road_test_file
