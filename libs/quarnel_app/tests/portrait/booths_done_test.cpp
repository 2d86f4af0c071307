// The booths end to end: the headless client with the whole game group over the generated fixture
// installation, against the loopback logon and world servers.
//
// In the world: Ann, an orc in a sleeved chest, stands beside Brom, an orc in the same chest, and
// targets him by name; a model frame named CharacterModelFrame shows her paper doll. The "player",
// "target" and "paperdoll" booth images are read back from the GPU once each booth has built its
// model and rendered it; each shows its model in the middle and matches its golden
// (booth_player_256.png, booth_target_256.png, booth_paperdoll_512.png). The server then puts a plain chest on Brom: his portrait is rebuilt
// (booth_target_redressed_256.png) while Ann's portrait and paper doll keep what they built.
//
// At character selection: Brim, a human, is the listed character; the pre-game scene shows him on
// the human background, in a window of aspect 2 (wider than the art), so the picture is pillarboxed
// to the art's widest aspect between black bars; hiding his stage changes the picture (golden
// booths_select_800x400.png).
//
// A booth image is the colour of its premultiplied 16-bit float pixels over a fixed green (so that
// what the booth leaves transparent shows), encoded as sRGB.
// To take new goldens, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/portrait/golden/* and commit them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/create_scene.hpp"
#include "quarnel_app/game/portrait/preview_bakes.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/boot.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/dressing_rows.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::portrait::booths_done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
using namespace std::chrono_literals;
using Fields = ::road_test::UnitFields;
using quarnel_app::char_select::ClientState;

constexpr uint64_t kMe = ::road_test::kMe;
constexpr uint64_t kBrom = 0x20;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it

// The chests' item entries; the server's answers give their displays.
constexpr uint32_t kSleevedChest = 2401, kPlainChest = 2402;
constexpr uint16_t kChestVisibleField = 260 + 12 * 4;  // the visible item of equipment slot 4

fx::ItemAnswer chest_answer(uint32_t entry) {
    fx::ItemAnswer a;
    a.entry = entry;
    a.class_ = 4;
    a.subclass = 1;
    a.inventory_type = 5;
    a.name = entry == kSleevedChest ? "Quilted Tunic" : "Plain Vest";
    a.display = entry == kSleevedChest ? inst::kSleevedChestDisplay : inst::kPlainChestDisplay;
    return a;
}

// An orc (race 2, whose skin the installation paints) male warrior on the character display in the
// sleeved chest.
Fields orc_fields(Fields base) {
    base.insert(base.end(), {{36, 2 | (1u << 8)}, {131, inst::kPlayerDisplay}, {kChestVisibleField, kSleevedChest}});
    return base;
}

// The world side: Ann enters, Brom stands three yards ahead of her once she landed (the test sends
// him); the server answers the name and item queries for as long as the client holds on.
bool serve_world(scene::WorldPeer& s, scene::WorldLink& link) {
    if (!::road_test::enter_world(s, {.guid = kMe, .name = "Ann", .race = 2})) return false;
    {
        std::lock_guard lock(link.mutex);
        const fx::MovementPart ann = scene::land_at(s, {kAnnX, kAnnY, kAnnZ});
        s.send(0x0A9, fx::UpdateObject{}.create(kMe, 4, ann, orc_fields(::road_test::own_unit_fields(kMe))).body());
        link.peer = &s;
    }
    const scene::QueryAnswers answers{
        .self = fx::NameAnswer{.guid = kMe, .name = "Ann", .race = 2},
        .creature = std::nullopt,
        .item = [](uint32_t entry) {
            return entry == kSleevedChest || entry == kPlainChest ? std::optional(chest_answer(entry)) : std::nullopt;
        }};
    scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) {
        if (op == fx::kNameQueryOpcode && scene::body_u32(body) == uint32_t(kBrom)) {
            s.send(fx::kNameQueryResponseOpcode, fx::name_answer({.guid = kBrom, .name = "Brom", .race = 2}));
            return;
        }
        answers.answer(s, op, body);
    });
    return true;
}

// ---- booth images -----------------------------------------------------------------------------


const Booth* booth_named(engine::World& w, std::string_view name) {
    const auto* booths = w.res<Booths>();
    return booths ? booths->find(name) : nullptr;
}

// The booth has built a model and rendered everything it waited for.
bool built_and_still(engine::World& w, std::string_view name, bool body) {
    const Booth* b = booth_named(w, name);
    return b && (body ? b->snap.has_value() : b->look.has_value()) && b->wake == 0 && b->pending_textures.empty() &&
           !b->settling;
}

std::vector<engine::Entity> stage_children(engine::World& w, std::string_view name) {
    const Booth* b = booth_named(w, name);
    const auto* children = b ? w.get<engine::Children>(b->stage) : nullptr;
    std::vector<engine::Entity> out;
    if (children)
        for (const engine::Entity e : *children) out.push_back(e);
    return out;
}

// The paper doll's model frame, in the middle of the screen.
constexpr std::string_view kPaperDollFrame = R"lua(
local m = CreateFrame("PlayerModel", "CharacterModelFrame", UIParent);
m:SetWidth(220);
m:SetHeight(220);
m:SetPoint("CENTER", UIParent, "CENTER", 0, 0);
m:Show();
)lua";

TEST(BoothsDone, PortraitsAndPaperDollMatchTheirGoldensAndOnlyTheRedressedTargetRebuilds) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    scene::AddonClient c({.tag = "booths-done",
                          .width = 640,
                          .height = 480,
                          .write_home = [](const fs::path& home) -> engine::Result<void> {
                              fs::create_directories(home / "AddOns");
                              return {};
                          },
                          .world_side = &serve_world});
    if (auto failed = c.start()) {
        ADD_FAILURE() << *failed;
        return;
    }
    ASSERT_EQ(c.enter_and_land({kAnnX, kAnnY, kAnnZ}), std::nullopt);

    // Brom comes, three yards ahead of Ann at her height; she targets him by name.
    const float ground = c.feet(kMe)->y;
    fx::MovementPart brom_at = ::road_test::still_at(kAnnX + 3, kAnnY);
    brom_at.living.z = ground;
    Fields brom = orc_fields({{0, uint32_t(kBrom)}, {2, 0x19}, {4, ::road_test::kScaleOne}, {22, 100}, {28, 100}});
    c.servers.link.send(0x0A9, fx::UpdateObject{}.create(kBrom, 4, brom_at, brom).body());
    ASSERT_TRUE(c.frames_until([&] { return c.feet(kBrom).has_value(); }, 30s)) << "Brom never arrived";
    ASSERT_TRUE(c.frames_until([&] {
        c.run("TargetByName('Brom')");
        return c.w().res<target::Selection>()->target == kBrom;
    }, 30s)) << "Brom could not be targeted";
    EXPECT_EQ(c.run(kPaperDollFrame), "");

    struct Shot {
        std::string booth;
        bool body;
        std::string golden;
    };
    const std::vector<Shot> shots = {{"player", false, "booth_player_256.png"},
                                     {"target", false, "booth_target_256.png"},
                                     {"paperdoll", true, "booth_paperdoll_512.png"}};
    std::vector<std::pair<std::string, golden::Picture>> pictures;
    // The model stands in the middle of its booth's picture: there the picture differs from its
    // background in the corner.
    const auto take = [&](const Shot& s) {
        const Booth* b = booth_named(c.w(), s.booth);
        ASSERT_NE(b, nullptr) << s.booth;
        auto img = golden::capture_target(c.app, b->image);
        ASSERT_TRUE(img) << "no read-back of " << s.booth;
        golden::Picture picture = golden::picture_over(*img, 0, 0, img->desc.w, img->desc.h);
        const uint8_t* middle = golden::pixel(picture, picture.w / 2, picture.h / 2);
        const uint8_t* corner = golden::pixel(picture, 2, 2);
        EXPECT_FALSE(std::equal(middle, middle + 3, corner))
            << "the " << s.booth << " booth shows no model in its middle (" << int(middle[0]) << ", " << int(middle[1])
            << ", " << int(middle[2]) << ")";
        pictures.emplace_back(s.golden, std::move(picture));
    };
    for (const Shot& s : shots) {
        EXPECT_TRUE(c.frames_until([&] { return built_and_still(c.w(), s.booth, s.body); }, 60s))
            << "the " << s.booth << " booth never built and rendered its model";
    }
    for (const Shot& s : shots) take(s);

    // Brom puts on the plain chest: his portrait alone is rebuilt.
    const auto target_look = booth_named(c.w(), "target")->look;
    const auto player_look = booth_named(c.w(), "player")->look;
    const auto doll_snap = booth_named(c.w(), "paperdoll")->snap;
    const auto player_stage = stage_children(c.w(), "player");
    const auto doll_stage = stage_children(c.w(), "paperdoll");
    const auto target_stage = stage_children(c.w(), "target");
    c.servers.link.send(0x0A9, fx::UpdateObject{}.values(kBrom, {{kChestVisibleField, kPlainChest}}).body());
    EXPECT_TRUE(c.frames_until([&] {
        const Booth* t = booth_named(c.w(), "target");
        return t && t->look != target_look && built_and_still(c.w(), "target", false);
    }, 60s)) << "the target's booth was not rebuilt for the new chest";
    c.frames(4);
    EXPECT_NE(stage_children(c.w(), "target"), target_stage);
    EXPECT_EQ(booth_named(c.w(), "player")->look, player_look);
    EXPECT_EQ(booth_named(c.w(), "paperdoll")->snap, doll_snap);
    EXPECT_EQ(stage_children(c.w(), "player"), player_stage) << "Ann's portrait was rebuilt";
    EXPECT_EQ(stage_children(c.w(), "paperdoll"), doll_stage) << "Ann's paper doll was rebuilt";
    take({"target", false, "booth_target_redressed_256.png"});
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});

    for (const auto& [name, picture] : pictures)
        golden::match_golden(picture, name, update, ui_scene::golden_dir("portrait"));
}

// ---- character selection ----------------------------------------------------------------------

constexpr uint32_t kSelectW = 800, kSelectH = 400;

// The capture run's settings without a character to enter: the client stays at the list.
golden::EnvVars select_env(const fs::path& data, const fs::path& home) {
    golden::EnvVars vars = scene::scene_env(data, home);
    std::erase_if(vars, [](const auto& v) { return v.first == "QUARNEL_CHAR"; });
    return vars;
}

// The world side of the list: Brim, a human, is the account's one character.
bool serve_list(scene::WorldPeer& s, scene::WorldLink& link) {
    if (!s.handshake() || !s.expect(fx::kCharEnumRequestOpcode)) return false;
    {
        std::lock_guard lock(link.mutex);
        s.send(fx::kCharEnumOpcode, fx::char_enum({{.guid = 9, .name = "Brim", .race = 1, .look = {0, 0, 0, 0, 0}}}));
        link.peer = &s;
    }
    scene::read_until_closed(s, link, [](uint16_t, const std::vector<uint8_t>&) {});
    return true;
}

struct SelectClient {
    fs::path folder = fs::temp_directory_path() / fmt::format("quarnel-booths-select-{}", ::getpid());
    fs::path data = folder / "Data";
    quarnel_app_test::TempDir home;
    bool written = [this] {
        ui_script::reference_ui::reset_process_chain_for_tests();
        return bool(inst::write_installation(data));
    }();
    engine::env::ScopedEnv env{select_env(data, home.path())};
    golden::ParkedReset parked;
    scene::Servers servers{&serve_list};
    engine::App app;

    SelectClient() { scene::add_full_client(app, data, kSelectW, kSelectH); }
    ~SelectClient() { scene::end_full_client(app, folder); }
    SelectClient(const SelectClient&) = delete;
    SelectClient& operator=(const SelectClient&) = delete;

    engine::World& w() { return app.world(); }
    ClientState state() {
        const auto* s = w().res<engine::State<ClientState>>();
        return s ? s->current : ClientState::Login;
    }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) app.update();
        return done();
    }
    void log_in() {
        using namespace quarnel_app::net;
        w().res_mut<LoginSubmit>()->tx.send(io::LoginRequest{"acc", "pw", fmt::format("127.0.0.1:{}", servers.logon.port()),
                                                             w().res<LoginAbandon>()->counter->load()});
    }
    // The glue booth's camera viewport: none when it draws the whole image.
    std::optional<std::pair<glm::uvec2, glm::uvec2>> glue_viewport() {
        for (auto [cam, name] : w().query<const engine::Camera&, const BoothCam&>())
            if (name.name == "glue" && cam.viewport) return std::pair(cam.viewport->pos, cam.viewport->size);
        return std::nullopt;
    }
};

TEST(BoothsDone, CharacterSelectionShowsTheListedCharacterOnItsBackgroundPillarboxed) {
    const bool update = golden::update_requested();
    SelectClient c;
    ASSERT_TRUE(c.written) << "the fixture installation could not be written";
    ASSERT_TRUE(c.servers.world.ok() && c.servers.logon.ok());
    c.app.update();
    if (!c.w().res<engine::render::RenderCaps>()) {
        ADD_FAILURE() << "no GPU: the render plug-in made none";
        return;
    }
    c.log_in();
    ASSERT_TRUE(c.frames_until([&] { return c.state() == ClientState::CharSelect; }, 60s)) << "never reached the list";

    // The human background is up with Brim standing on it, and he has rendered.
    ASSERT_TRUE(c.frames_until([&] {
        const auto* s = c.w().res<glue_booth::CreateScene>();
        const auto* bake = c.w().res<glue_booth::GluePreviewBake>();
        const Booth* glue = booth_named(c.w(), "glue");
        return s && s->up && s->name == "Human" && bake && !bake->parts.empty() && glue &&
               !stage_children(c.w(), "glue").empty() && glue->pending_textures.empty() && !glue->settling;
    }, 60s)) << "the pre-game scene never showed the listed character";
    for (int i = 0; i < 6; ++i) c.app.update();

    // An 800 × 400 window is wider than the art: the picture is 669 columns wide, centred.
    const uint32_t width = uint32_t(std::lround(float(kSelectH) * glue_booth::kWidestArtAspect));
    ASSERT_EQ(width, 669u);
    EXPECT_EQ(c.glue_viewport(), std::pair(glm::uvec2((kSelectW - width) / 2, 0), glm::uvec2(width, kSelectH)));
    auto picture = golden::shoot_primary(c.app, kSelectW, kSelectH);
    ASSERT_TRUE(picture);
    // The bars beside the picture are the glue booth's opaque black.
    for (const uint32_t x : {2u, kSelectW - 3})
        for (const uint32_t y : {10u, kSelectH / 2}) {
            const uint8_t* px = golden::pixel(*picture, x, y);
            EXPECT_LE(int(px[0]) + px[1] + px[2], 6) << x << "," << y;
        }

    // Brim stands in the picture: hiding his stage changes it.
    const engine::Entity stage = booth_named(c.w(), "glue")->stage;
    c.w().insert(stage, engine::Visibility::Hidden);
    for (int i = 0; i < 4; ++i) c.app.update();
    auto without = golden::shoot_primary(c.app, kSelectW, kSelectH);
    ASSERT_TRUE(without);
    c.w().insert(stage, engine::Visibility::Inherited);
    size_t changed = 0;
    for (uint32_t y = 0; y < kSelectH; ++y)
        for (uint32_t x = 0; x < kSelectW; ++x)
            changed += !std::equal(golden::pixel(*picture, x, y), golden::pixel(*picture, x, y) + 3, golden::pixel(*without, x, y));
    EXPECT_GE(changed, 400u) << "the listed character is not drawn in the scene";
    golden::match_golden(*picture, "booths_select_800x400.png", update, ui_scene::golden_dir("portrait"));
}

}  // namespace
}  // namespace quarnel_app::portrait::booths_done_test
