// The texts over units end to end: the headless client with the whole game group over the generated
// fixture installation and a per-user folder whose AddOns folder holds FixtureOverlays, a small
// frame that shows the last line said nearby and switches the names over creatures on.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann. Bea,
// another player, comes to stand ahead of her on the left and the boar ahead on the right; the
// server names both when asked. Bea says a line: the frame shows it, and it floats in a bubble over
// her head, which takes the place of her name. The boar carries its name. Ann's bolt hits the boar,
// and its number rises over it. The window, world and interface together, matches a golden picture
// at render scale "1" (the world drawn at the window's size).
// To take new golden pictures, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/combat_text/golden/* and commit them.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/main_schedule.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/game/combat_text/float.hpp"
#include "quarnel_app/game/nameplates/labels.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/overlays_addon.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "quarnel_world/clouds/kernel.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::combat_text::overlays_done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
using namespace std::chrono_literals;
using quarnel_protocol::testing::WorldPeer;

constexpr uint32_t kW = 640, kH = 360;
constexpr uint64_t kMe = ::road_test::kMe, kBea = 0x11;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it
constexpr uint32_t kPlayerTemplate = 2;
using scene::kBoar;
using scene::kBoarEntry;
using scene::kMonsterTemplate;

// Where Ann was put, in engine axes (x = -served y, y up, z = -served x) on the ground she comes
// to rest on; the others stand on that ground too.
constexpr float kGround = 31.0f;
constexpr glm::vec3 kAnnPlace{-kAnnY, kGround, -kAnnX};
// Where they stand, in served yards from where Ann was put (she faces +x; +y is her left).
constexpr float kBeaAhead = 7, kBeaLeft = 3, kBoarAhead = 8, kBoarLeft = -3;
constexpr const char* kSaid = "Well met, Ann";

// The world server after the login: Ann; then the answers to the client's name and creature
// queries for as long as the client holds on.
struct OverlaysWorld {
    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!scene::enter_as_own_character(s, link, {kAnnX, kAnnY, kAnnZ}, {{34, 20}, {35, kPlayerTemplate}})) return false;
        const scene::QueryAnswers answers{
            .self = fx::NameAnswer{.guid = kMe, .name = "Ann"}, .creature = scene::boar_answer(), .item = {}};
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) {
            if (op == fx::kNameQueryOpcode && scene::body_u32(body) == uint32_t(kBea)) {
                s.send(fx::kNameQueryResponseOpcode, fx::name_answer({.guid = kBea, .name = "Bea"}));
                return;
            }
            answers.answer(s, op, body);
        });
        return true;
    }
};

// The world camera held still at a pose the test chooses: the camera that follows Ann frames the
// world a few pixels differently from run to run, and a picture of the world needs one framing.
// The pose is written every frame after the world's input stage (where the camera control moves
// the camera) and again before the transforms propagate.
struct HeldView {
    std::optional<engine::Transform> pose;
};

void hold_view(engine::World& w) {
    const auto* held = w.res<HeldView>();
    if (!held || !held->pose) return;
    std::vector<engine::Entity> cameras;
    for (const auto& [e] : w.query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>>()) cameras.push_back(e);
    for (const engine::Entity e : cameras) {
        if (auto* t = w.get_mut<engine::Transform>(e)) *t = *held->pose;
        if (auto* g = w.get_mut<engine::GlobalTransform>(e)) *g = engine::GlobalTransform::from(*held->pose);
    }
}

// The band of the picture whose sky follows the frame clock: painted black before the comparison.
void blank_varying_sky(golden::Picture& p) {
    for (uint32_t y = 0; y < std::min<uint32_t>(p.h, 120); ++y)
        for (uint32_t x = p.w / 2; x < p.w; ++x) std::fill_n(&p.rgb[(size_t(y) * p.w + x) * 3], 3, uint8_t{0});
}

struct Scale {
    const char* render_scale;
    const char* golden;
};

void PrintTo(const Scale& s, std::ostream* out) { *out << "renderScale " << s.render_scale; }

class OverlaysDone : public ::testing::TestWithParam<Scale> {};

// A unit standing on Ann's ground at the given offset from her place.
fx::MovementPart standing(float ahead, float left) {
    fx::MovementPart at = ::road_test::still_at(kAnnX + ahead, kAnnY + left);
    at.living.z = kGround;
    return at;
}

std::optional<engine::Entity> entity_of(scene::AddonClient& c, uint64_t guid) {
    const auto* index = c.w().res<net::GuidIndex>();
    return index ? index->find(guid) : std::nullopt;
}

TEST_P(OverlaysDone, ANameABubbleAndANumberOverUnitsMatchTheGoldenPicture) {
    const Scale& p = GetParam();
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    OverlaysWorld world_side;
    scene::AddonClient c({.tag = std::string("overlays-done-") + p.render_scale,
                          .width = kW,
                          .height = kH,
                          .write_home = [](const fs::path& home) { return inst::write_overlays_addon(home / "AddOns"); },
                          .world_side = [&world_side](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    c.w().init_resource<HeldView>();
    c.app.add_systems(engine::Update, engine::system<&hold_view>("overlays_done::hold_view_in_update")
                                          .after(quarnel_world::schedule::WorldStage::Input)
                                          .before(ui_pass::UiQuadAppend));
    c.app.add_systems(engine::PostUpdate,
                      engine::system<&hold_view>("overlays_done::hold_view").before(engine::labels::TransformPropagate));
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {inst::kOverlaysAddon})) FAIL() << *failed;
    // The world shows: the steady backdrop every scene opens with goes.
    ASSERT_EQ(c.run("SceneSteadyBackdrop:Hide()"), "");
    ASSERT_EQ(c.run(fmt::format("SetCVar('renderScale', '{}')", p.render_scale)), "");

    // A yard ahead of where Ann was put and above her, looking ahead over the two who come; she
    // is out of the picture (where she comes to rest on the slope differs a little from run to run).
    c.w().res_mut<HeldView>()->pose = engine::Transform::looking_at(
        kAnnPlace + glm::vec3(0, 3, -1), kAnnPlace + glm::vec3(0, 1.5f, -10), glm::vec3(0, 1, 0));
    // The clouds drift with every frame, and the scene takes more or fewer frames from run to run:
    // they are made again from their first phase and then held, as a capture run holds them.
    if (auto* clouds = c.w().res_mut<quarnel_world::clouds::CloudCoverage>()) {
        clouds->kernel.phase = 0;
        clouds->initialized = false;
        clouds->capture = true;
    }
    c.servers.link.send(0x0A9, fx::UpdateObject{}
                                   .create(kBea, 4, standing(kBeaAhead, kBeaLeft),
                                           ::road_test::own_unit_fields(kBea, {{34, 20}, {35, kPlayerTemplate}}))
                                   .body());
    c.servers.link.send(0x0A9, fx::UpdateObject{}
                                   .create(kBoar, 3, standing(kBoarAhead, kBoarLeft),
                                           ::road_test::creature_fields(kBoar, inst::kWolfDisplay,
                                                                        {{3, kBoarEntry}, {34, 12}, {35, kMonsterTemplate}}))
                                   .body());
    const auto labelled = [&](uint64_t guid) {
        const auto* labels = c.w().res<nameplates::Nameplates>();
        const auto unit = entity_of(c, guid);
        return labels && unit && labels->shows(*unit);
    };
    ASSERT_TRUE(c.frames_until([&] { return labelled(kBea) && labelled(kBoar); }, 60s))
        << "Bea and the boar never both carried their names";

    // Bea says her line: the frame shows it and her bubble takes the place of her name.
    c.servers.link.send(fx::kMessageChatOpcode, fx::message_chat({.type = 0, .sender = kBea, .text = kSaid}));
    const auto bubbled = [&] {
        const auto* active = c.w().res<chat_bubble::BubblesActive>();
        const auto bea = entity_of(c, kBea);
        return active && bea && active->shows(*bea);
    };
    ASSERT_TRUE(c.frames_until([&] { return bubbled() && !labelled(kBea); }, 20s)) << "no bubble over Bea";
    EXPECT_EQ(c.eval("return FixtureOverlays_Said()"), std::string("Bea: ") + kSaid);
    EXPECT_TRUE(labelled(kBoar));

    // Ann's bolt hits the boar; the shot waits until the number has faded in and risen a little,
    // well before it starts fading out.
    c.servers.link.send(fx::kSpellDamageLogOpcode,
                        fx::spell_damage_log({.target = kBoar, .caster = kMe, .spell = inst::kBoltSpell, .damage = 30, .school = 2}));
    const auto bolt_age = [&]() -> std::optional<double> {
        const auto* texts = c.w().res<WorldTexts>();
        const auto* time = c.w().res<engine::FrameTime>();
        const auto boar = entity_of(c, kBoar);
        if (!texts || !time || !boar) return std::nullopt;
        for (const WorldText& t : texts->texts)
            if (t.text == "30" && t.target == *boar) return time->elapsed_secs_f64() - t.born;
        return std::nullopt;
    };
    ASSERT_TRUE(c.frames_until([&] { return bolt_age().value_or(0.0) >= 0.3; }, 20s)) << "no number over the boar";
    const auto picture = c.shoot();
    ASSERT_TRUE(picture) << "no picture";
    // The floating number's glyph quads (not their shadows) as the frame drew them.
    std::vector<ui_pass::UiQuad> number_quads;
    for (const ui_pass::UiQuad& q : c.w().res<ui_pass::UiQuads>()->overlay)
        if (q.z == 0 && q.color.r > 0.5f) number_quads.push_back(q);
    ASSERT_FALSE(number_quads.empty()) << "no floating number was drawn";
    const auto age = bolt_age();
    ASSERT_TRUE(age && *age < 0.76) << "the number was past its steady part at the shot";
    EXPECT_TRUE(bubbled()) << "Bea's bubble was gone at the shot";
    // The bolt's number: yellow pixels where the floating text lay at the shot.
    size_t yellow = 0;
    for (const ui_pass::UiQuad& q : number_quads)
        for (uint32_t y = uint32_t(std::max(0.0f, q.rect.min_y)); y < uint32_t(std::min(float(kH), q.rect.max_y)); ++y)
            for (uint32_t x = uint32_t(std::max(0.0f, q.rect.min_x)); x < uint32_t(std::min(float(kW), q.rect.max_x)); ++x) {
                const uint8_t* px = golden::pixel(*picture, x, y);
                if (px[0] > 180 && px[1] > 150 && px[2] < 90) ++yellow;
            }
    EXPECT_GE(yellow, 8u) << "the bolt's number is not in the picture";
    // The sky behind the right half of the view still follows the frame clock (the scene takes a
    // few frames more or fewer from run to run), so that band is left out of the comparison; the
    // number inside it is checked above.
    golden::Picture compared = *picture;
    blank_varying_sky(compared);
    golden::match_golden(compared, p.golden, update, ui_scene::golden_dir("combat_text"));
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(RenderScales, OverlaysDone,
                         ::testing::Values(Scale{"1", "overlays_scene_640x360.png"},
                                           Scale{"0.5", "overlays_scene_half_640x360.png"}),
                         [](const ::testing::TestParamInfo<Scale>& info) {
                             return std::string(info.param.render_scale) == "1" ? std::string("Full") : std::string("Half");
                         });

}  // namespace
}  // namespace quarnel_app::combat_text::overlays_done_test
