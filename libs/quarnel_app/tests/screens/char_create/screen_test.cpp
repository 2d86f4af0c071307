// The character-creation screen's tree: the interface scale, where the layout puts it, what it holds
// with and without the glue art, and its life through the plug-in: built on entry, rebuilt on a
// change of the window's height, removed on leaving; and its picture for a Tauren over the
// fixture's glue art.
#include "quarnel_app/screens/char_create/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/layout.hpp"
#include "quarnel_app/screens/char_create/plugin.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/edit_field.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_formats/characters/customization.hpp"
#include "quarnel_world/boot.hpp"
#include "quarnel_world/schedule.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace quarnel_app::char_create {
namespace {

using char_select::ClientState;
using engine::Entity;
namespace booth = portrait::glue_booth;
namespace art = glue::art;

// With the default factor and no override, the logical height equals the physical one, so tests
// can read the height they pass as the height the scale is worked out from.
engine::platform::Window window(uint32_t width, uint32_t height, float factor = 1,
                                std::optional<float> override_factor = std::nullopt) {
    engine::platform::Window w;
    w.physical = {width, height};
    w.scale_factor = factor;
    w.scale_override = override_factor;
    return w;
}

// A tree built once by `build` in the first frame, for the layout to place.
struct BuildOnce {
    std::function<void(engine::Commands&)> build;
};
// Runs in every Update, but does its work once: the builder is gone after the first run, and the
// guard then returns at once.
void build_once(engine::Commands commands, engine::ResMut<BuildOnce> once) {
    if (!once.get().build) return;
    // The function is moved out of the resource before it is called, so a further app.update()
    // cannot spawn a second tree.
    std::exchange(once.edit().build, {})(commands);
}
// A world with one built tree and no plug-in. The member w is taken from app, so app must stay
// declared first. A Tree must also not be moved, since the copy's w would still refer to the old
// app's world; screen_tree returns a temporary, which C++17 builds directly in the caller's
// variable.
struct Tree {
    engine::App app;
    engine::World& w = app.world();
    explicit Tree(std::function<void(engine::Commands&)> build) {
        // The hooks go in before app.update() runs the builder, so they are in place when the
        // tree's first entity is spawned.
        engine::install_hierarchy_hooks(w);
        w.insert_resource(BuildOnce{std::move(build)});
        app.add_systems(engine::Update, engine::system<&build_once>("t::build_once"));
        // The builder runs inside this call. When the constructor returns the tree exists, and
        // whatever the builder captured by reference is no longer needed.
        app.update();
    }
    // The constructor places nothing, so a test calls this before it reads a rect. Pass the size
    // of the window the tree was built for, as the interface scale was fixed at build time and is
    // not worked out again here.
    void layout(glm::vec2 size) { engine::layout_ui(w, engine::UiViewport{{0, 0}, size, 1, true}); }
    // Reads the link without a check, so the entity must be a child of another; the root of a tree
    // is no valid argument.
    Entity parent(Entity e) { return w.get<engine::ChildOf>(e)->parent; }
    engine::URect rect(Entity e) { return w.get<engine::ComputedNode>(e)->rect(); }
    // Finds the one entity that carries M. Any other count fails the test without stopping it:
    // with none the placeholder comes back, with several the first one found.
    template <class M>
    Entity only() {
        std::vector<Entity> found;
        for (auto [e] : w.query<Entity, engine::With<M>>()) found.push_back(e);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? Entity::PLACEHOLDER : found[0];
    }
    // The first texts of every text node.
    std::vector<std::string> texts() {
        // The order is the query's, not the order on screen, so callers search the list instead of
        // indexing it. Nodes without spans are left out.
        std::vector<std::string> out;
        for (auto [t] : w.query<const engine::Text&>())
            if (!t.spans.empty()) out.push_back(t.spans[0].text);
        return out;
    }
};

Tree screen_tree(const art::GlueArt& art, std::optional<engine::platform::Window> primary,
                 const glue_strings::GlueStrings* strings = nullptr) {
    // The art is held by reference and the strings by pointer, which is enough because the Tree
    // constructor runs the builder before it returns. The window is copied, and spawn_screen gets
    // a pointer to that copy, or null when there is no window.
    return Tree([&art, primary, strings](engine::Commands& c) {
        spawn_screen(c, nullptr, art, strings, primary ? &*primary : nullptr);
    });
}

TEST(CharCreateScreen, TheScaleIsTheLogicalHeightOver768UpTo2Point2) {
    struct Case {
        std::optional<engine::platform::Window> primary;
        float want;
    };
    // The logical height is the physical height over the factor. So 1536 at factor 1 gives 1536 /
    // 768 = 2, at factor 2 it gives 768 / 768 = 1, and 600 gives 0.78125. A height of 2000 would
    // give about 2.6 and is held at 2.2. Without a window the scale is 1.
    const std::vector<Case> cases = {
        {std::nullopt, 1.0f},
        {window(2048, 1536), 2.0f},
        {window(2048, 2000), 2.2f},
        {window(800, 600), 0.78125f},
        {window(2048, 1536, 2.0f), 1.0f},
        {window(2048, 1536, 2.0f, 1.0f), 2.0f},  // the override factor wins
        {window(2048, 1536, 0.0f), 2.0f},        // a zero factor counts as 1
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(create_scale(c.primary ? &*c.primary : nullptr), c.want)
            << (c.primary ? c.primary->physical.y : 0) << " at " << (c.primary ? c.primary->scale() : 0);
}

// At scale 2 the tower stands 56 right of and 148 below the canvas's corner, 412 x 1200.
TEST(CharCreateScreen, TheLayoutIsAnchoredToTheCanvasAtTheScale) {
    const art::GlueArt none;
    Tree t = screen_tree(none, window(2048, 1536));
    t.layout({2048, 1536});
    EXPECT_EQ(t.w.get<CharCreateUi>(t.only<CharCreateUi>())->scale, 2.0f);
    const Entity canvas = t.only<glue::GlueCanvas>();
    Entity tower = Entity::PLACEHOLDER;
    // The tower has no marker of its own, so it is reached as the grandparent of race 1's button.
    // Another node put between the button and the tower would make this pick the wrong entity.
    for (auto [e, a] : t.w.query<Entity, const CreateAction&>())
        if (a.kind == CreateAction::Race && a.a == 1) tower = t.parent(t.parent(e));
    // Stops the test here if no race button was found, since rect() would otherwise be asked about
    // the placeholder.
    ASSERT_NE(tower, Entity::PLACEHOLDER);
    // Positions are compared with the canvas's corner, not the window's, so the check holds
    // wherever the canvas itself is placed.
    const engine::URect c = t.rect(canvas), r = t.rect(tower);
    EXPECT_EQ(r.min - c.min, glm::vec2(56, 148));
    EXPECT_EQ(r.size(), glm::vec2(412, 1200));
    // Accept and Back stand 100 in from the right and 40 up from the bottom.
    Entity accept = Entity::PLACEHOLDER;
    for (auto [e, a] : t.w.query<Entity, const CreateAction&>())
        if (a.kind == CreateAction::Accept) accept = e;
    // The margins belong to the column that holds the button, so the parent is measured against
    // the canvas's far corner; only the size is taken from the button.
    const engine::URect column = t.rect(t.parent(accept));
    EXPECT_EQ(c.max - column.max, glm::vec2(100, 40));
    EXPECT_EQ(t.rect(accept).size(), glm::vec2(320, 70));
}

// With no glue art at all every control is still there, on its fallback face, and nothing shows
// an image; the captions fall back to English where the strings lack their key.
TEST(CharCreateScreen, WithoutArtEveryControlAndMarkerIsThere) {
    const art::GlueArt none;
    glue_strings::GlueStrings strings;
    strings.texts["BACK"] = "Return";
    Tree t = screen_tree(none, std::nullopt, &strings);

    std::map<std::pair<int, int>, int> actions;  // (kind, payload) -> count
    // A dial has two arrows, so its key joins the dial and the direction: dial 3 gives 6 for a
    // step down and 7 for a step up. Five dials thus fill the keys 0 to 9. The other kinds use
    // their payload a as it is.
    for (auto [a] : t.w.query<const CreateAction&>()) ++actions[{a.kind, a.kind == CreateAction::Dial ? a.a * 2 + (a.b > 0) : a.a}];
    // Looking up a missing key in the map adds it with a count of 0, so an absent control fails
    // here as 0 against 1, and a doubled one as 2.
    for (uint8_t race = 1; race <= 8; ++race) EXPECT_EQ((actions[{CreateAction::Race, race}]), 1) << "race " << int(race);
    for (uint8_t slot = 0; slot < 8; ++slot) EXPECT_EQ((actions[{CreateAction::Class, slot}]), 1) << "slot " << int(slot);
    for (int key = 0; key < 10; ++key) EXPECT_EQ((actions[{CreateAction::Dial, key}]), 1) << "dial arrow " << key;
    for (uint8_t g = 0; g < 2; ++g) EXPECT_EQ((actions[{CreateAction::Gender, g}]), 1);
    for (auto kind : {CreateAction::Randomize, CreateAction::Accept, CreateAction::Back, CreateAction::RotateLeft,
                      CreateAction::RotateRight, CreateAction::ModelDrag})
        EXPECT_EQ((actions[{kind, 0}]), 1) << int(kind);
    // The checks above prove that each expected key is there once; the size proves there is no
    // further key. The sum is 34 distinct pairs of kind and payload.
    EXPECT_EQ(actions.size(), 8u + 8 + 10 + 2 + 6) << "no other action";

    std::map<std::pair<int, int>, int> texts, icons;
    for (auto [m] : t.w.query<const DynText&>()) ++texts[{m.kind, m.sub}];
    for (auto [m] : t.w.query<const DynIcon&>()) ++icons[{m.kind, m.sub}];
    // Race icons are numbered from 1, as the races are, while class slots count from 0; hence i +
    // 1 for the one and i for the other.
    for (uint8_t i = 0; i < 8; ++i) {
        EXPECT_EQ((icons[{DynIcon::Race, i + 1}]), 1);
        EXPECT_EQ((icons[{DynIcon::ClassSlot, i}]), 1);
        EXPECT_EQ((texts[{DynText::ClassSlot, i}]), 1);
    }
    for (uint8_t d = 0; d < kDialCount; ++d) EXPECT_EQ((texts[{DynText::DialLabel, d}]), 1);
    EXPECT_EQ((texts[{DynText::NameField, 0}]), 5) << "four text pieces and the caret";
    // The same five entities must carry both markers: the field part that the toolkit knows and
    // the DynText that this screen adds.
    EXPECT_EQ((t.w.query<Entity, const glue::edit_field::GlueFieldPart&, engine::With<DynText>>().count()), 5u);
    EXPECT_EQ((t.w.query<Entity, engine::With<DialRow>>().count()), kDialCount);
    EXPECT_EQ((t.w.query<Entity, engine::With<StatusLine>>().count()), 1u);
    EXPECT_EQ(t.w.get<DynTint>(t.only<CharCreateUi>())->kind, DynTint::Backdrop);

    size_t images = 0;
    // A node may hold an image component with an empty handle, so only valid handles are counted
    // as something shown.
    for (auto [img] : t.w.query<const engine::ImageNode&>()) images += img.image.valid() ? 1 : 0;
    EXPECT_EQ(images, 0u) << "no tower art, no logo, no preview image";
    const std::vector<std::string> shown = t.texts();
    // The strings hold only BACK, so "Return" proves the lookup and the other captions prove the
    // English fallback.
    for (const char* want : {"Alliance", "Horde", "Human", "Night Elf", "Troll", "Male", "Female", "Name", "Randomize",
                             "Accept", "Return", "<", ">"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), want), shown.end()) << want;
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Back"), shown.end()) << "a present key wins";
}

// The name field's text is grey, as its status line is; the field's frame keeps the toolkit's
// untinted art.
TEST(CharCreateScreen, TheNameFieldDrawsItsTextGrey) {
    const art::GlueArt none;
    Tree t = screen_tree(none, std::nullopt);
    const glm::vec4 grey = glue::widgets::srgb(0.5f, 0.5f, 0.5f);
    size_t parts = 0;
    // Asking for Text as well leaves out the caret, which has the two markers but no text. That is
    // why four parts are counted here and five in the test above.
    for (auto [part, text, marker] :
         t.w.query<const glue::edit_field::GlueFieldPart&, const engine::Text&, const DynText&>()) {
        if (marker.kind != DynText::NameField) continue;
        ++parts;
        // Must be fatal, because the next line reads the first span.
        ASSERT_EQ(text.spans.size(), 1u) << int(part);
        EXPECT_EQ(text.spans[0].colour, grey) << int(part);
    }
    EXPECT_EQ(parts, 4u) << "the four text pieces";
}

// With the art: the logo and the tower are drawn, the two gender buttons show the two halves of
// their sheet, only the left rotation button is mirrored, and both swap to the pressed art.
TEST(CharCreateScreen, TheArtIsCutAsTheScreenNeedsIt) {
    engine::Assets<engine::Image> images;
    // Each call adds an image of its own, so the handles differ and a node's handle tells which
    // art it shows. The store is a local and not a resource of the app, as the test compares
    // handles and rects and draws nothing.
    auto sheet = [&](uint32_t w, uint32_t h) { return art::SizedImage{images.add(engine::Image::solid(w, h, {1, 2, 3, 255})), {w, h}}; };
    art::GlueArt a;
    // Here and for the tower's border the size is kept along with the handle; the rects checked
    // below are cuts of these two sheets.
    a.gender = sheet(64, 32);
    a.logo = sheet(64, 32).image;
    a.tower_bg = sheet(64, 128).image;
    a.tower_border = sheet(64, 128);
    a.banners = sheet(64, 64).image;
    a.rotate_up = sheet(32, 32).image;
    a.rotate_down = sheet(32, 32).image;
    Tree t = screen_tree(a, std::nullopt);

    std::map<int, engine::URect> gender_rects;
    std::map<int, bool> mirrored;
    std::map<int, bool> swaps;
    for (auto [e, action] : t.w.query<Entity, const CreateAction&>()) {
        if (action.kind == CreateAction::RotateLeft || action.kind == CreateAction::RotateRight) {
            // The rotation art sits on the button entity itself, so its image is read directly;
            // for the gender buttons the picture is on a child.
            mirrored[action.kind] = t.w.get<engine::ImageNode>(e)->flip_x;
            swaps[action.kind] = t.w.get<glue::widgets::ArtSwap>(e) != nullptr;
        }
        if (action.kind != CreateAction::Gender) continue;
        for (Entity child : *t.w.get<engine::Children>(e)) {
            const auto* img = t.w.get<engine::ImageNode>(child);
            // A gender button may have other children, so the child is picked by the sheet's
            // handle. It must have a rect, since each button shows only a part of the sheet.
            if (img && img->image == a.gender->image) gender_rects[action.a] = *img->rect;
        }
    }
    // The sheet is 64 wide and is cut at x = 32: gender 0 takes the left half and gender 1 the
    // right.
    EXPECT_EQ(gender_rects[0], (engine::URect{{0, 0}, {32, 32}}));
    EXPECT_EQ(gender_rects[1], (engine::URect{{32, 0}, {64, 32}}));
    EXPECT_TRUE(mirrored[CreateAction::RotateLeft]);
    EXPECT_FALSE(mirrored[CreateAction::RotateRight]);
    EXPECT_TRUE(swaps[CreateAction::RotateLeft] && swaps[CreateAction::RotateRight]);

    // The tower frame: its upper part twice, then its lower part; each piece once, with the logo.
    std::vector<engine::URect> frame;
    size_t logos = 0, backgrounds = 0;
    for (auto [img] : t.w.query<const engine::ImageNode&>()) {
        if (img.image == a.tower_border->image) frame.push_back(*img.rect);
        logos += img.image == *a.logo;
        backgrounds += img.image == *a.tower_bg;
    }
    ASSERT_EQ(frame.size(), 3u);
    // The query gives no order to rely on, so the pieces are sorted by where their cut starts: the
    // two upper ones at row 0, then the lower one at row 23. The cuts overlap in the sheet, with
    // rows 23 to 120 in both.
    std::sort(frame.begin(), frame.end(), [](auto& l, auto& r) { return l.min.y < r.min.y; });
    EXPECT_EQ(frame[0], (engine::URect{{0, 0}, {56, 120}}));
    EXPECT_EQ(frame[1], frame[0]);
    EXPECT_EQ(frame[2], (engine::URect{{0, 23}, {56, 128}}));
    EXPECT_EQ(logos, 1u);
    EXPECT_EQ(backgrounds, 1u);
}

// The plug-in's life of the screen, entered from character selection with a primary window.
struct Visit {
    engine::App app;
    engine::World& w = app.world();
    Entity win;

    // The resources, the window and the state are in place before CharCreatePlugin is added. The
    // closing update settles the app in CharSelect, so that the first go() is a real change of
    // state.
    Visit() {
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        engine::install_hierarchy_hooks(w);
        w.insert_resource(engine::platform::InputState{});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(glue::GlueClicks{});
        w.insert_resource(booth::GluePreview{});
        w.init_resource<art::GlueArt>();
        // A height of 768 gives scale 1. The entity is kept so that resize() can change this same
        // window.
        win = w.spawn(window(1024, 768), engine::platform::PrimaryWindow{});
        app.init_state(ClientState::CharSelect);
        app.add_plugin(CharCreatePlugin{});
        app.update();
    }
    // Setting the next state only asks for the change; the update carries it out, and the tests
    // look at the result right after that one frame.
    void go(ClientState s) {
        w.res_mut<engine::NextState<ClientState>>()->set(s);
        app.update();
    }
    std::vector<Entity> roots() {
        std::vector<Entity> out;
        for (auto [e] : w.query<Entity, engine::With<CharCreateUi>>()) out.push_back(e);
        return out;
    }
    void resize(uint32_t width, uint32_t height) {
        w.get_mut<engine::platform::Window>(win)->physical = {width, height};
        app.update();
    }
    CreateSelection& sel() { return *w.res_mut<CreateSelection>(); }
};

TEST(CharCreateScreen, AHeightChangeRebuildsAndKeepsTheChoice) {
    Visit v;
    v.go(ClientState::CharCreate);
    const std::vector<Entity> first = v.roots();
    ASSERT_EQ(first.size(), 1u);
    v.sel().race = 6;
    v.sel().class_id = 11;
    v.sel().look = {1, 2, 3, 4, 0};
    v.sel().name_box.set_text("Mooa");

    v.resize(1280, 768);
    EXPECT_EQ(v.roots(), first) << "a width change keeps the tree";
    // One pixel of height is enough: the scale goes from 1 to 769 / 768, and the tree is built
    // again at the new scale.
    v.resize(1280, 769);
    const std::vector<Entity> second = v.roots();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second, first);
    // The old root must be destroyed, not merely lose its marker, or its nodes would pile up with
    // every change of height.
    EXPECT_FALSE(v.w.alive(first[0]));
    EXPECT_FLOAT_EQ(v.w.get<CharCreateUi>(second[0])->scale, 769.0f / 768.0f);
    EXPECT_EQ((std::tuple<int, int>(v.sel().race, v.sel().class_id)), (std::tuple<int, int>(6, 11)));
    EXPECT_EQ(v.sel().look, (std::array<uint8_t, kDialCount>{1, 2, 3, 4, 0}));
    EXPECT_EQ(v.sel().name_box.text, "Mooa");
    // One more frame without a change shows that the rebuild happens once per change and not in
    // every frame after it.
    v.app.update();
    EXPECT_EQ(v.roots(), second) << "a steady window keeps the new tree";
}

TEST(CharCreateScreen, LeavingRemovesEveryNodeAndClearsThePreviewAndReturningStartsOver) {
    Visit v;
    v.go(ClientState::CharCreate);
    // Nothing else in this world has a Node, as the count of 0 after leaving shows, so this number
    // is the size of the whole screen.
    const size_t nodes_on_screen = v.w.query<Entity, const engine::Node&>().count();
    EXPECT_GT(nodes_on_screen, 100u);
    // The race and the yaw are moved off their starting values, so that the checks after the
    // return can tell a fresh start from values left over.
    v.sel().race = 6;
    v.w.res_mut<booth::GluePreview>()->yaw = 1.5f;

    v.go(ClientState::CharSelect);
    EXPECT_TRUE(v.roots().empty());
    EXPECT_EQ((v.w.query<Entity, const engine::Node&>().count()), 0u) << "every node of the screen is gone";
    const booth::GluePreview& p = *v.w.res<booth::GluePreview>();
    EXPECT_TRUE(std::holds_alternative<booth::NoLook>(p.look));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(p.scene));
    EXPECT_EQ(p.yaw, 1.5f) << "leaving does not turn the model";

    v.go(ClientState::CharCreate);
    EXPECT_EQ(v.roots().size(), 1u);
    // The same count as on the first visit means that nothing was left behind and nothing was
    // built twice.
    EXPECT_EQ((v.w.query<Entity, const engine::Node&>().count()), nodes_on_screen);
    EXPECT_EQ(v.sel().race, 1);
    EXPECT_EQ(v.w.res<booth::GluePreview>()->yaw, kStartYaw);
    EXPECT_EQ(v.w.res<booth::GluePreview>()->scene, (booth::GlueScene{booth::RaceScene{1}}));
}


// --- the picture -----------------------------------------------------------------------------------

namespace golden_picture = quarnel_app::testing::golden;

// Half of 1024 x 768, which makes the interface scale 384 / 768 = 0.5.
constexpr uint32_t kShotW = 512, kShotH = 384;


// The classes the picture's race may take, as the served tables pair them.
quarnel_formats::characters::customization::CharCreateCatalog picture_catalog() {
    // Each pair is a race and a class. Race 1 is listed because the screen starts on it, race 6
    // because the picture shows it. No dial ranges are given, so every look dial has a single
    // choice and the picture does not depend on a look.
    quarnel_formats::characters::customization::CharCreateCatalog c;
    c.combinations = {{1, 1}, {1, 2}, {1, 4}, {1, 8}, {1, 9}, {6, 1}, {6, 3}, {6, 7}, {6, 11}};
    return c;
}

// The creation screen on the headless driver over the fixture installation: the node interface, the
// player-UI camera, the text engine, the glue plug-in and the creation plug-in, entered from
// character selection.
class CreateRun {
public:
    explicit CreateRun(const std::filesystem::path& data) : env_(golden_picture::gpu_passthrough()) {
        // The result is stored and not asserted, because a fatal gtest assertion cannot be used in
        // a constructor; the test checks it first.
        mounted = bool(quarnel_assets_test::mount_data_folder(app, data));
        app.add_plugins(quarnel_world::boot::tuned_default_plugins(quarnel_fixtures::offscreen_window(kShotW, kShotH)));
        shaders::plugin(app);
        app.add_plugin(ui_pass::PlayerUiPlugin{});
        app.add_plugin(std::make_unique<ui_text::engine::gpu::UiTextPlugin>());
        app.add_plugin(glue::GluePlugin{});
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        app.insert_resource(entities::CharCreate{picture_catalog()});
        app.init_resource<booth::GluePreview>();
        app.init_state(ClientState::CharSelect);
        app.add_plugin(CharCreatePlugin{});
    }
    // Only tells something after the first update, which is why the test runs one before it asks.
    bool has_gpu() { return app.world().res<engine::render::RenderCaps>() != nullptr; }

    std::optional<engine::Image> screenshot() { return golden_picture::capture_primary(app); }

    // Declared before app, so the environment is set before the app is made and its plug-ins are
    // added, and it is released only after the app is destroyed.
    engine::env::ScopedEnv env_;
    engine::App app;
    bool mounted = false;
};

class CreateScreenPicture : public golden_picture::InstalledScene<CreateScreenPicture> {
public:
    static constexpr const char* kFolder = "quarnel-create-screen";
};

// To take a new golden picture, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/golden/char_create_tauren_512x384.png and commit it.
TEST_F(CreateScreenPicture, ATaurenOverTheFixtureArtMatchesItsGoldenPicture) {
    CreateRun run(*data_);
    ASSERT_TRUE(run.mounted) << "the fixture installation did not mount";
    run.app.update();
    if (!run.has_gpu()) {
        // The macro stands in a lambda, so a return inside it would leave only the lambda; the
        // return below ends the test in either case.
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    engine::World& w = run.app.world();
    w.res_mut<engine::NextState<ClientState>>()->set(ClientState::CharCreate);
    run.app.update();
    ASSERT_TRUE(w.res<glue::art::GlueArt>()->races.has_value()) << "the glue art loaded on entry";
    // The selection is written directly, without any input. The class is looked up in the catalog
    // so that it suits race 6; here that is class 1.
    CreateSelection& sel = *w.res_mut<CreateSelection>();
    sel.race = 6;
    sel.class_id = first_class(&w.res<entities::CharCreate>()->catalog, 6);
    sel.name_box.set_text("Mosshoof");
    // Gives the systems some frames to carry the new race, class and name into the screen before
    // it is captured.
    for (int i = 0; i < 4; ++i) run.app.update();
    std::vector<Entity> roots;
    for (auto [e] : w.query<Entity, engine::With<CharCreateUi>>()) roots.push_back(e);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_FLOAT_EQ(w.get<CharCreateUi>(roots[0])->scale, 0.5f);
    auto shot = run.screenshot();
    ASSERT_TRUE(shot) << "no capture";
    ASSERT_EQ(std::pair(shot->desc.w, shot->desc.h), std::pair(kShotW, kShotH));
    golden_picture::match_golden(golden_picture::rgb_of(*shot), "char_create_tauren_512x384.png", update_);
}

}  // namespace
}  // namespace quarnel_app::char_create
