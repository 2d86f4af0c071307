// A pre-game screen end to end on the headless driver: an app over the generated fixture
// installation with the node interface, the player-UI camera, the text engine and the glue plug-in,
// and one screen built by the glue toolkit's builders (a bordered panel with a tiled background, an
// outlined caption with a colour run, an edit field with text and caret, a panel button, dial arrows
// and an icon button, and the realm-list dialog with its field and two buttons). The caption's gold
// must reach the window as the byte the served game stores; after the pointer moves over the panel
// button, the window's picture must stay within a small distance of its golden picture, and the
// button's highlight must only have added light, inside the button alone.
//
// To take a new golden picture, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/golden/glue_screen_640x480.png and commit it.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/switches.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue/edit_field.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/interface/textinput/textinput.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/boot.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace quarnel_app::glue::screen_test {
namespace {

namespace fs = std::filesystem;
using engine::Entity;
using engine::Node;
using engine::Val;
namespace golden_picture = quarnel_app::testing::golden;
using golden_picture::Picture;

constexpr uint32_t kW = 640, kH = 480;
constexpr std::string_view kFont = "mpq://Fonts/FRIZQT__.ttf";
constexpr std::string_view kFieldFont = "mpq://Fonts/ARIALN.ttf";

// The screen's action values and markers.
struct ScreenAction {
    uint8_t v = 0;
};
struct LoginButton {};
struct WelcomeText {};
struct AccountText {};
struct RaceIcon {};
struct RaceLabel {};

// The account field's content, owned by the screen as a pre-game screen owns its fields.
struct AccountField {
    textinput::EditBoxState state = textinput::field(32, false);
};

Node absolute_inset(float inset) {
    Node n;
    n.position = engine::PositionType::Absolute;
    n.left = n.right = n.top = n.bottom = Val::px(inset);
    return n;
}

// The panel: a tiled background inside a text-panel border, a caption and a row with the account
// field and the panel button.
void spawn_panel(engine::Commands& commands, Entity canvas, const art::GlueArt& art) {
    const std::string font(kFont);
    Node panel;
    panel.width = Val::percent(100);
    panel.height = Val::px(168);
    panel.direction = engine::FlexDirection::Column;
    panel.padding = engine::UiRect::all(Val::px(24));
    panel.row_gap = Val::px(16);
    const Entity e = commands.spawn(panel, engine::ChildOf{canvas}).id();
    if (art.tooltip_bg)
        commands.spawn(backdrop::tiled_bg_node(*art.tooltip_bg, 16, 2, widgets::kFaceWhite), absolute_inset(4),
                       engine::ChildOf{e});
    if (art.text_panel_edges) backdrop::backdrop_border(commands, e, *art.text_panel_edges, 16, widgets::kFaceWhite);
    widgets::outlined_text(commands, e, Node{}, std::tuple<>(),
                           widgets::GlueTextSpec{"Welcome to |cff80c0ffQuarnel|r", widgets::kGlueGold, 20, false}, font, 1,
                           WelcomeText{});

    Node row;
    row.column_gap = Val::px(24);
    row.align = engine::AlignItems::Center;
    const Entity r = commands.spawn(row, engine::ChildOf{e}).id();
    edit_field::glue_edit_box(commands, r, art, std::string(kFieldFont), std::tuple<>(), 240, 32,
                              edit_field::FieldColours{widgets::srgb(0.8f, 0.8f, 0.8f), widgets::srgb(0.09f, 0.09f, 0.09f)},
                              edit_field::FieldInsets{12, 0, 0, 4}, 1, AccountText{});
    const Entity login = widgets::glue_button(commands, r, art, font, ScreenAction{0}, "Login", 160, 40, 0, 1);
    commands.entity(login).insert(LoginButton{});
}

// Along the bottom: the two dial arrows around an icon button showing a cell of the races sheet.
void spawn_tools(engine::Commands& commands, Entity canvas, const art::GlueArt& art) {
    const std::string font(kFont);
    Node tools;
    tools.position = engine::PositionType::Absolute;
    tools.left = Val::px(24);
    tools.bottom = Val::px(40);
    tools.column_gap = Val::px(16);
    tools.align = engine::AlignItems::Center;
    const Entity t = commands.spawn(tools, engine::ChildOf{canvas}).id();
    auto dial = [&] {
        Node n;
        n.width = n.height = Val::px(32);
        return commands.spawn(n, engine::ChildOf{t}).id();
    };
    widgets::dial_arrow(commands, dial(), art.arrow_left ? &*art.arrow_left : nullptr, font, ScreenAction{1}, 0, "<", 1);
    std::optional<widgets::IconFace> face;
    if (art.races) face = widgets::IconFace{art.races->image, engine::URect{{0, 0}, {32, 32}}};
    widgets::icon_button(commands, t, font, ScreenAction{2}, std::optional<RaceIcon>(RaceIcon{}), std::move(face),
                         std::optional<RaceLabel>(RaceLabel{}), "Human", art, 1);
    widgets::dial_arrow(commands, dial(), art.arrow_right ? &*art.arrow_right : nullptr, font, ScreenAction{3}, 0, ">", 1);
}

// The screen's entry: loads the glue art, spawns the canvas with its widgets and opens the
// realm-list dialog over it.
void build_glue_screen(engine::Commands commands, engine::ResMut<art::GlueArt> art,
                       engine::ResMut<quarnel_assets::WorldAssets> assets, engine::ResMut<engine::Assets<engine::Image>> images,
                       engine::ResMut<engine::Assets<add_material::AddUiMaterial>> overlays,
                       engine::ResMut<dialog::GlueDialog> glue_dialog, engine::ResMut<AccountField> account) {
    art.edit().ensure_loaded(assets.edit(), images.edit(), overlays.edit());
    Node canvas = absolute_inset(0);
    canvas.direction = engine::FlexDirection::Column;
    canvas.padding = engine::UiRect::all(Val::px(24));
    const Entity c = commands.spawn(canvas, GlueCanvas{}, engine::BackgroundColor{widgets::srgb(0.06f, 0.05f, 0.1f)}).id();
    spawn_panel(commands, c, *art);
    spawn_tools(commands, c, *art);
    account.edit().state.set_text("adventurer");
    glue_dialog.edit().open_realmlist("Enter the realm list address", "logon.example");
}

void paint_account_field(engine::Res<AccountField> account,
                         engine::Query<const edit_field::GlueFieldPart&, engine::Opt<engine::Mut<engine::Text>>,
                                       engine::Mut<engine::Visibility>, engine::With<AccountText>>
                             parts) {
    edit_field::paint_glue_field(account->state, true, parts);
}


class ScreenRun {
public:
    explicit ScreenRun(const fs::path& data) : env_(golden_picture::gpu_passthrough()) {
        mounted = bool(quarnel_assets_test::mount_data_folder(app, data));
        app.add_plugins(quarnel_world::boot::tuned_default_plugins(quarnel_fixtures::offscreen_window(kW, kH)));
        shaders::plugin(app);
        app.add_plugin(ui_pass::PlayerUiPlugin{});
        app.add_plugin(std::make_unique<ui_text::engine::gpu::UiTextPlugin>());
        app.add_plugin(GluePlugin{});
        app.init_resource<AccountField>();
        app.add_systems(engine::Startup, engine::system<&build_glue_screen>("screen_test::build_glue_screen"));
        app.add_systems(engine::Update, engine::system<&dialog::drive_glue_dialog>("screen_test::drive_glue_dialog"));
        app.add_systems(engine::Update, engine::system<&dialog::refresh_dialog_box>("screen_test::refresh_dialog_box")
                                            .after<&dialog::drive_glue_dialog>());
        app.add_systems(engine::Update, engine::system<&paint_account_field>("screen_test::paint_account_field"));
    }
    bool has_gpu() { return app.world().res<engine::render::RenderCaps>() != nullptr; }

    std::optional<engine::Image> screenshot() { return golden_picture::capture_primary(app); }

    template <class Marker>
    std::optional<Entity> find() {
        for (auto [e] : app.world().query<Entity, engine::With<Marker>>()) return e;
        return std::nullopt;
    }

    engine::env::ScopedEnv env_;
    engine::App app;
    bool mounted = false;
};

class GlueScreen : public quarnel_app::testing::golden::InstalledScene<GlueScreen> {
public:
    static constexpr const char* kFolder = "quarnel-glue-screen";
};

TEST_F(GlueScreen, BuiltScreenWithAHoveredButtonMatchesTheGoldenPictureAndTheHighlightOnlyAddsLight) {
    ScreenRun run(*data_);
    ASSERT_TRUE(run.mounted) << "the fixture installation did not mount";
    run.app.update();
    if (!run.has_gpu()) {
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    // The dialog is built in the first update and every node is laid out, shaped and drawn by the
    // third; a few more frames leave room for the glyph sheet's upload.
    for (int i = 0; i < 4; ++i) run.app.update();
    auto idle_shot = run.screenshot();
    ASSERT_TRUE(idle_shot) << "no capture";
    ASSERT_EQ(std::pair(idle_shot->desc.w, idle_shot->desc.h), std::pair(kW, kH));
    const Picture idle = golden_picture::rgb_of(*idle_shot);

    // The caption's gold reaches the window as the byte the served game stores, 199 of 255, in its
    // glyphs' solid cores; nothing there is the brighter gold of a stored value taken as linear.
    const std::optional<Entity> welcome = run.find<WelcomeText>();
    ASSERT_TRUE(welcome);
    const engine::URect caption = run.app.world().get<engine::ComputedNode>(*welcome)->rect();
    size_t stored_gold = 0, brighter_gold = 0;
    for (uint32_t y = uint32_t(caption.min.y); y < uint32_t(caption.max.y) && y < kH; ++y)
        for (uint32_t x = uint32_t(caption.min.x); x < uint32_t(caption.max.x) && x < kW; ++x) {
            const uint8_t* p = golden_picture::pixel(idle, x, y);
            if (p[0] < 250 || p[2] > 8) continue;
            stored_gold += p[1] >= 197 && p[1] <= 201;
            brighter_gold += p[1] >= 210;
        }
    EXPECT_GT(stored_gold, 20u);
    EXPECT_EQ(brighter_gold, 0u);

    const std::optional<Entity> login = run.find<LoginButton>();
    ASSERT_TRUE(login);
    const engine::ComputedNode* node = run.app.world().get<engine::ComputedNode>(*login);
    ASSERT_TRUE(node);
    const engine::URect button = node->rect();
    ASSERT_GT(button.size().x, 100.0f) << "the panel button was laid out";
    run.app.world().write(engine::platform::CursorMoved{glm::dvec2((button.min + button.max) * 0.5f)});
    for (int i = 0; i < 3; ++i) run.app.update();
    EXPECT_EQ(*run.app.world().get<engine::Interaction>(*login), engine::Interaction::Hovered);
    auto hovered_shot = run.screenshot();
    ASSERT_TRUE(hovered_shot) << "no capture";
    const Picture hovered = golden_picture::rgb_of(*hovered_shot);
    golden_picture::match_golden(hovered, "glue_screen_640x480.png", update_);

    // The highlight is added onto the face and the caption turns from gold to white: inside the
    // button nothing darkens and much brightens; outside it nothing changes.
    size_t darker = 0, brighter = 0, changed_outside = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const uint8_t* a = golden_picture::pixel(idle, x, y);
            const uint8_t* b = golden_picture::pixel(hovered, x, y);
            const bool inside = button.contains({float(x) + 0.5f, float(y) + 0.5f});
            for (int k = 0; k < 3; ++k) {
                if (!inside) {
                    changed_outside += a[k] != b[k];
                    continue;
                }
                darker += b[k] + 1 < a[k];
                brighter += b[k] > a[k] + 8;
            }
        }
    const size_t area = size_t(button.size().x * button.size().y);
    EXPECT_EQ(darker, 0u) << "an additive highlight only brightens";
    EXPECT_GT(brighter, area / 2) << "the highlight brightens channels over much of the button";
    EXPECT_EQ(changed_outside, 0u) << "nothing outside the hovered button changes";
}

}  // namespace
}  // namespace quarnel_app::glue::screen_test
