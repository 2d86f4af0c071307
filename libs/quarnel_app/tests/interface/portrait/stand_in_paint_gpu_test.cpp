// Stand-in portraits on the headless driver: slots whose units are not in the world get their
// stand-in textures from sync_portraits, an interface that shows those units' portraits is painted
// with them from the fixture installation's archives, and each face in the window is its own
// texture's colour.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/game/portrait/plugin.hpp"
#include "quarnel_app/game/portrait/unit_portraits.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/game/portrait/booth_world.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/render2d/ui_script/cost.hpp"
#include "quarnel_app/interface/ui_script/extract/paint.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/installation/portrait_art.hpp"

namespace quarnel_app::portrait {
namespace {

namespace golden = quarnel_app::testing::golden;
namespace inst = quarnel_fixtures::installation;

// Width for three faces and height for one. The script's literal sizes and the sample columns in
// the face table follow from these numbers, so they have to change together.
constexpr uint32_t kW = 96, kH = 32;

// Three faces side by side, 32 units square each, on a screen as large as the window.
constexpr const char* kFaces = R"lua(
Faces = CreateFrame("Frame", "Faces")
Faces:SetWidth(96) Faces:SetHeight(32)
Faces:SetPoint("TOPLEFT", nil, "TOPLEFT", 0, 0)
for i, unit in ipairs({"party1", "pet", "party2"}) do
  local t = Faces:CreateTexture("Face" .. i, "ARTWORK")
  t:SetWidth(32) t:SetHeight(32)
  t:SetPoint("TOPLEFT", Faces, "TOPLEFT", (i - 1) * 32, 0)
  SetPortraitTexture(t, unit)
end
)lua";

// The base is given this class as its template argument, which lets it reach kFolder; data_, used
// below, is inherited from it.
class StandInPortraitsGpu : public golden::InstalledScene<StandInPortraitsGpu> {
public:
    static constexpr const char* kFolder = "quarnel-stand-in-portraits";
};

TEST_F(StandInPortraitsGpu, SlotsWithoutTheirUnitsShowTheStandInTextureOfTheirKind) {
    auto opened = quarnel_formats::chain::Chain::open(*data_);
    ASSERT_TRUE(opened) << opened.error().to_string();
    const auto chain = std::make_shared<const quarnel_formats::chain::Chain>(std::move(*opened));

    // Declared ahead of app, so it is destroyed after app; the order of these two lines sets the
    // teardown order.
    golden::ParkedReset parked;
    engine::App app;
    app.add_plugins(engine::render::window_render_plugins(engine::gpu::testing::test_window(kW, kH)));
    app.add_plugin(engine::HierarchyPlugin{});
    app.add_plugin(engine::TransformPlugin{});
    app.add_plugin(engine::VisibilityPlugin{});
    quarnel_app::shaders::plugin(app);
    app.add_plugin(ui_pass::PlayerUiPlugin{});
    app.add_plugin(PortraitPlugin{});
    engine::World& w = app.world();
    w.add_message<engine::AssetEvent<quarnel_world::model_mat::ModelMaterial>>();
    booth_testing::add_booth_world_stores(w);

    // Two party members and a pet, none of them in the world: a night-elf woman whose traits the
    // name cache knows, a member it knows nothing of, and a pet.
    w.init_resource<net::GuidIndex>();
    w.init_resource<ui_party::GroupState>();
    w.res_mut<ui_party::GroupState>()->roster.push_back({"a", 21, 1, 0});
    w.res_mut<ui_party::GroupState>()->roster.push_back({"b", 22, 1, 0});
    w.init_resource<names::NameCache>().insert_player(21, "a", names::PlayerTraits{4, 1, 1});
    w.init_resource<ui_pet::PetBar>().pet_guid = 0x99;
    app.update();
    // Checked after one update, so a machine without a device stops here rather than failing later
    // on missing pictures.
    ASSERT_TRUE(w.res<engine::render::RenderCaps>()) << "no GL device: the render plug-in made no render capabilities";
    app.update();

    struct Face {
        const char* slot;
        std::string path;
        // Window column at the middle of the face: 32 * i + 16 with i from 0, hence 16, 48 and 80.
        uint32_t x;
    };
    const std::vector<Face> faces{
        {"party1", "Interface\\CharacterFrame\\TemporaryPortrait-Female-NightElf.blp", 16},
        {"pet", std::string(kCreaturePortrait), 48},
        {"party2", std::string(kPlainPortrait), 80},
    };
    // The chosen source is checked before painting, so a wrong choice can be told from a wrong
    // drawing.
    for (const Face& f : faces)
        EXPECT_EQ(w.res<PortraitImages>()->entries.at(f.slot), PortraitSource(PortraitTexture{f.path})) << f.slot;

    // The interface, painted as the game's paint does, with the world's image store.
    auto created = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(created) << created.error().message;
    quarnel_ui::script::UiScript host = std::move(*created);
    // Screen and window have the same size and the scales below are 1, so an interface unit is one
    // pixel and Face2 covers columns 32 to 63.
    host.set_screen_size(float(kW), float(kH));
    // The script ties each texture to a unit name; the pictures come later, from the
    // PortraitImages passed to the paint.
    const auto ran = host.run(kFaces);
    ASSERT_TRUE(ran) << ran.error().message;
    quarnel_assets::WorldAssets assets(chain);
    ui_script::UiPassState pass;
    pass.ticked = true;
    pass.pixel_scale = 1;
    pass.window_scale = 1;
    ui_script::extract::PaintFrame frame;
    frame.window = {float(kW), float(kH), 1, 1};
    frame.portraits = w.res<PortraitImages>();
    // frame and context hold plain pointers to locals and world resources, so these have to stay
    // in place until paint_host returns.
    frame.pass = &pass;
    ui_script::extract::ConversionContext context;
    context.width = float(kW);
    context.height = float(kH);
    context.assets = &assets;
    context.images = w.res_mut<engine::Assets<engine::Image>>();
    context.booth.portraits = w.res<PortraitImages>();
    ui_script::extract::GateInputs memory;
    ui_script::UiFrameCost cost;
    // Writes the quads into the world's UiQuads, the resource the picture below is drawn from.
    ui_script::extract::paint_host(host, memory, frame, context, {*w.res_mut<ui_pass::UiQuads>(), cost, nullptr, stderr});
    ASSERT_EQ(w.res<ui_pass::UiQuads>()->base.size(), faces.size()) << "one quad per face";

    const auto picture = golden::shoot_primary(app, kW, kH);
    ASSERT_TRUE(picture);
    const auto art = inst::portrait_art_list();
    for (const Face& f : faces) {
        const uint8_t* got = golden::pixel(*picture, f.x, kH / 2);
        // The stand-in whose colour the face's centre is nearest to.
        const inst::PortraitArt* nearest = nullptr;
        // Larger than any possible distance (3 * 255 = 765), so the first candidate is taken;
        // nearest stays null only for an empty list, which the assertion after the loop catches.
        int best = 1 << 30;
        for (const inst::PortraitArt& a : art) {
            int d = 0;
            // Sum of the red, green and blue differences: (10, 20, 30) against (12, 19, 30) gives
            // 2 + 1 + 0 = 3.
            for (int c = 0; c < 3; ++c) d += std::abs(int(got[c]) - int(a.rgb[c]));
            if (d < best) {
                best = d;
                nearest = &a;
            }
        }
        ASSERT_NE(nearest, nullptr);
        EXPECT_EQ(nearest->path, f.path) << f.slot << fmt::format(" drew ({}, {}, {})", got[0], got[1], got[2]);
        // Some texture is nearest to any colour, even that of an unpainted window, so the distance
        // is bounded too. A sum of 9 allows, say, 3 in each channel.
        EXPECT_LE(best, 9) << f.slot << " is drawn in its texture's own colour";
    }
}

}  // namespace
}  // namespace quarnel_app::portrait
