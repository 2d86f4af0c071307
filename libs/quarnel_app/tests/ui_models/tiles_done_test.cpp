// The model tiles end to end: the headless client with the whole game group over the generated
// fixture installation, against the loopback logon and world servers.
//
// In the world, an addon-less interface gets a model frame in the middle of the screen showing the
// installation's four-coloured card, lit flat by a white ambient light. The tile driver asks for
// the card's facts, loads it, builds its tile, packs it into the atlas and draws it there; the
// tile's cell is then read back from the GPU and matches its golden (tile_card.png).
//
// A cell is the colour of its premultiplied 16-bit float pixels over a fixed green (so that what
// the tile leaves transparent shows), encoded as sRGB.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_models/golden/tile_card.png and commit it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "tests/fixtures/installation/model_tile.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_models::tiles_done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
using namespace std::chrono_literals;

constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;

bool serve_world(scene::WorldPeer& s, scene::WorldLink& link) {
    if (!::road_test::enter_world(s, {.guid = kMe, .name = "Ann", .race = 2})) return false;
    {
        std::lock_guard lock(link.mutex);
        const fx::MovementPart ann = scene::land_at(s, {kAnnX, kAnnY, kAnnZ});
        s.send(0x0A9, fx::UpdateObject{}.create(kMe, 4, ann, ::road_test::own_unit_fields(kMe)).body());
        link.peer = &s;
    }
    const scene::QueryAnswers answers{.self = fx::NameAnswer{.guid = kMe, .name = "Ann", .race = 2}, .creature = std::nullopt, .item = nullptr};
    scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) { answers.answer(s, op, body); });
    return true;
}


// The card, half the frame wide, a quarter of the frame in from its lower-left corner.
constexpr std::string_view kCardFrame = R"lua(
local m = CreateFrame("Model", "TileCardFrame", UIParent);
m:SetWidth(128);
m:SetHeight(128);
m:SetPoint("CENTER", UIParent, "CENTER", 0, 0);
m:SetModel("World\\Generic\\TileCard.mdx");
m:SetModelScale(0.05);
m:SetPosition(0.025, 0.025, 0);
m:SetLight(1, 0, 0, 0, -1, 1, 1, 1, 1, 0, 0, 0, 0);
m:Show();
)lua";

struct Placed {
    engine::Handle<engine::Image> atlas;
    Cell cell;
};

// The frame's tile once it is built, placed and its model with its texture is resident.
std::optional<Placed> placed_tile(scene::AddonClient& c) {
    const auto* tiles = c.w().res<UiModelTiles>();
    const auto* state = c.w().res<TileState>();
    const auto* server = c.w().res<engine::AssetServer>();
    if (!tiles || !state || !server || !tiles->atlas || tiles->cells.size() != 1 || state->tiles.size() != 1) return std::nullopt;
    const auto& [key, tile] = *state->tiles.begin();
    if (!tile.built || tile.parked || !tiles->cells.contains(key)) return std::nullopt;
    if (!server->is_loaded_with_dependencies(tile.model)) return std::nullopt;
    return Placed{*tiles->atlas, tiles->cells.at(key)};
}

TEST(TilesDone, AModelFramesTileReadsBackAsItsGolden) {
    const bool update = golden::update_requested();
    scene::AddonClient c({.tag = "tiles-done",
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
    EXPECT_EQ(c.run(kCardFrame), "");

    ASSERT_TRUE(c.frames_until([&] { return placed_tile(c).has_value(); }, 60s)) << "the frame's tile was never placed";
    c.frames(6);
    const auto placed = placed_tile(c);
    ASSERT_TRUE(placed);
    const auto img = golden::capture_target(c.app, placed->atlas);
    ASSERT_TRUE(img) << "no read-back of the atlas";
    ASSERT_EQ(img->desc.w, c.w().res<UiModelTiles>()->width);
    const golden::Picture picture =
        golden::picture_over(*img, placed->cell.origin[0], placed->cell.origin[1], placed->cell.size[0], placed->cell.size[1]);

    // The card stands inside the cell: its corner shows the green behind, its middle does not.
    const uint8_t* corner = golden::pixel(picture, 1, 1);
    const uint8_t* middle = golden::pixel(picture, picture.w / 2, picture.h / 2);
    EXPECT_FALSE(std::equal(middle, middle + 3, corner)) << "the tile shows no card in its middle";
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    golden::match_golden(picture, "tile_card.png", update, ui_scene::golden_dir("ui_models"));
}

}  // namespace
}  // namespace quarnel_app::ui_models::tiles_done_test
