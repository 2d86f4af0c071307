// The arena's screen trees on a headless app with the node layout: the roots with their draw order,
// visibility and pointer policy, the HUD nodes found by marker at the authored px and doubled for a
// window twice as high, the interface scale that follows the window, the icon slots, the tooltip
// box and its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/app/main_schedule.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ui/material_node.hpp"
#include "engine/ui/tests/ui_app.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/game/skarrow/fill.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"
#include "quarnel_app/arena/skarrow/hud_layout.hpp"
#include "quarnel_app/arena/skarrow/hud_text.hpp"
#include "quarnel_app/arena/skarrow/minimap.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_app::skarrow::hud {
namespace {

using engine::Entity;
using engine::World;
using glue::widgets::srgb;
using ArenaRun = quarnel_app::skarrow::Run;

// Gathers the matches into a vector of its own, so a caller can count, index or compare them after
// the query has ended. The order is whatever the query yields.
template <class Marker>
std::vector<Entity> all(World& w) {
    std::vector<Entity> out;
    for (auto [e] : w.query<Entity, engine::With<Marker>>()) out.push_back(e);
    return out;
}

// Looks up a node that must exist exactly once. EXPECT is used because ASSERT cannot stand in a
// function that returns a value. After a recorded failure the test therefore goes on, with a null
// entity when nothing matched or with the first match when there were several.
template <class Marker>
Entity one(World& w) {
    const auto found = all<Marker>(w);
    EXPECT_EQ(found.size(), 1u) << engine::type_name<Marker>();
    return found.empty() ? Entity{} : found.front();
}

// An entity without a Children component gives an empty vector, just like one whose list is empty,
// so a row with no slots needs no special case. The order is that of the component, which the
// tests rely on when they index parts.
std::vector<Entity> children(World& w, Entity parent) {
    std::vector<Entity> out;
    if (const auto* c = w.get<engine::Children>(parent))
        for (Entity e : *c) out.push_back(e);
    return out;
}

// Packs the computed box as x, y of the top left corner and z, w as width and height, in physical
// px. A node without a ComputedNode gives -1 in all four, which cannot equal a real expected box.
glm::vec4 rect(World& w, Entity e) {
    const auto* c = w.get<engine::ComputedNode>(e);
    return c ? glm::vec4(c->position, c->size) : glm::vec4(-1.0f);
}

// A headless app over a primary window of that size, with the material stores, setup_hud at
// start-up and apply_ui_scale each frame.
struct Screens {
    // Must stay declared before w: members are initialised in declaration order, and w binds to
    // the world inside ui.
    engine::ui_test::UiApp ui;
    World& w = ui.w;

    // The override goes onto the window before the first update, so the first run of the scale
    // system already sees it. The asset stores are also registered before that update, because
    // setup_hud runs in it and the HUD's nodes refer to those assets.
    explicit Screens(glm::uvec2 window, float factor = 1, std::optional<float> override_factor = std::nullopt)
        : ui(window, factor) {
        ui.w.get_mut<engine::platform::Window>(ui.window)->scale_override = override_factor;
        engine::init_asset<engine::Image>(w);
        engine::init_asset<SweepUiMaterial>(w);
        engine::init_asset<fill::FillMaterial>(w);
        ui.app.add_systems(engine::Startup, make_setup_hud());
        ui.app.add_systems(engine::Update, make_apply_ui_scale());
        // One frame is enough to build the trees, scale them and lay them out, so a test can read
        // boxes as soon as the constructor returns.
        ui.app.update();
    }
};

TEST(ArenaHudLayout, TheRootsStartWithTheirOrderVisibilityPointerPolicyAndLooks) {
    Screens s({1366, 768});
    World& w = s.w;
    struct Want {
        Entity e;
        std::int32_t z;
        engine::Visibility visibility;
        // Empty means the root carries no FocusPolicy component at all, which is a different
        // expectation from any of its values.
        std::optional<engine::FocusPolicy> focus;
    };
    // The orders rise in steps of 10, so the pause panel at 430 lies over the level-up panel at
    // 420 and the HUD at 400. MenuRoot is the one root that is not hidden at the start.
    const Want roots[] = {
        {one<HudRoot>(w), 400, engine::Visibility::Hidden, std::nullopt},
        {one<MenuRoot>(w), 410, engine::Visibility::Inherited, engine::FocusPolicy::Pass},
        {one<LevelUpRoot>(w), 420, engine::Visibility::Hidden, engine::FocusPolicy::Pass},
        {one<PauseRoot>(w), 430, engine::Visibility::Hidden, engine::FocusPolicy::Pass},
        {one<OverRoot>(w), 440, engine::Visibility::Hidden, std::nullopt},
    };
    for (const Want& r : roots) {
        SCOPED_TRACE(r.z);
        EXPECT_EQ(w.get<engine::GlobalZIndex>(r.e)->v, r.z);
        EXPECT_EQ(*w.get<engine::Visibility>(r.e), r.visibility);
        const auto* focus = w.get<engine::FocusPolicy>(r.e);
        // Turning the pointer into an optional lets one comparison cover both a missing component
        // and a wrong value.
        EXPECT_EQ(focus ? std::optional(*focus) : std::nullopt, r.focus);
        // No parent: each tree is a true root, laid out against the window and not inside another
        // panel.
        EXPECT_EQ(w.get<engine::ChildOf>(r.e), nullptr);
        // Every root covers the window.
        EXPECT_EQ(rect(w, r.e), glm::vec4(0, 0, 1366, 768));
    }
    EXPECT_EQ(w.get<engine::BackgroundColor>(one<PauseRoot>(w))->colour, glm::vec4(0, 0, 0, 0.55f));

    // The vignettes: the colours stored linear, the level-up one with its light.
    const auto& fills = *w.res<engine::Assets<fill::FillMaterial>>();
    // The node holds just a handle; the colours live in the FillMaterial store, so each vignette
    // is read through it.
    const fill::FillMaterial* level_up = fills.get(w.get<engine::MaterialNode<fill::FillMaterial>>(one<LevelUpRoot>(w))->h);
    const fill::FillMaterial* over = fills.get(w.get<engine::MaterialNode<fill::FillMaterial>>(one<OverRoot>(w))->h);
    // Stops the test here, because the lines below dereference both pointers.
    ASSERT_TRUE(level_up && over);
    EXPECT_EQ(level_up->a, srgb(0.04f, 0.025f, 0.0f, 0.72f));
    EXPECT_EQ(level_up->glow, srgb(1.0f, 0.75f, 0.25f, 0.22f));
    EXPECT_EQ(level_up->glow_at, glm::vec4(0.5f, 0.5f, 0.9114583f, 0.9114583f));
    EXPECT_EQ(level_up->shape, glm::vec4(0, 1, 0.5f, 0));
    EXPECT_EQ(over->a, srgb(0.07f, 0.02f, 0.0f, 0.8f));
    // Written without srgb() since zero is the same in sRGB and in linear; this is black at alpha
    // 0.94.
    EXPECT_EQ(over->c, glm::vec4(0, 0, 0, 0.94f));
    EXPECT_EQ(over->glow, glm::vec4(0.0f));

    EXPECT_EQ(w.res<HudFont>()->font, FRIZQT);
    // The minimap's picture: a new 192 × 192 sRGB image, all zero.
    const auto* map = w.res<minimap::MiniMap>();
    ASSERT_NE(map, nullptr);
    const engine::Image* picture = w.res<engine::Assets<engine::Image>>()->get(map->image);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), glm::uvec2(192, 192));
    EXPECT_EQ(picture->desc.fmt, engine::gpu::Format::RGBA8Srgb);
    // 192 × 192 pixels at 4 bytes each make 147456 bytes. Comparing with a zeroed vector checks
    // the length and the content together.
    EXPECT_EQ(picture->data, std::vector<std::uint8_t>(147456, 0));
    EXPECT_TRUE(picture->keep_cpu && picture->keep_gpu);

    // A second frame spawns nothing more: the roots are built once.
    s.ui.app.update();
    // Each of these three counts was 1 after the first frame, so a set-up that ran again would
    // raise the sum to 6.
    EXPECT_EQ(all<HudRoot>(w).size() + all<MenuRoot>(w).size() + all<OverRoot>(w).size(), 3u);
}

TEST(ArenaHudLayout, TheHudTreeStartsAsAuthored) {
    Screens s({1366, 768});
    World& w = s.w;
    // The root's children in creation order: the experience bar, the minimap cluster, the mobility
    // slot, the top bar, the banner holder and the hero plate.
    const auto top = children(w, one<HudRoot>(w));
    // An ASSERT, since the fixed indexes below would run past the end of a shorter list.
    ASSERT_EQ(top.size(), 6u);
    EXPECT_EQ(top[0], one<XpBar>(w));
    EXPECT_EQ(top[2], one<MobilitySlot>(w));
    EXPECT_EQ(top[5], one<HpFrame>(w));
    // The cluster is recognised through its content: the map body's parent has to be the second
    // child of the HUD root.
    EXPECT_EQ(w.get<engine::ChildOf>(one<minimap::MapBody>(w))->parent, top[1]);
    // The panels' contents sit under their roots.
    EXPECT_EQ(w.get<engine::ChildOf>(one<OfferRow>(w))->parent, one<LevelUpRoot>(w));
    EXPECT_EQ(w.get<engine::ChildOf>(one<OverStats>(w))->parent, one<OverRoot>(w));
    EXPECT_FALSE(children(w, one<PauseRoot>(w)).empty());
    // The mobility slot takes no room until a class with the ability shows it; its sweep is clear.
    const Entity slot = one<MobilitySlot>(w);
    // Display::None takes the node out of the layout, unlike Visibility::Hidden, which keeps its
    // room. The computed flag on the next line shows that the layout pass has followed the style.
    EXPECT_EQ(w.get<engine::Node>(slot)->display, engine::Display::None);
    EXPECT_FALSE(w.get<engine::ComputedNode>(slot)->displayed);
    const auto* sweep = w.get<engine::MaterialNode<SweepUiMaterial>>(one<MobilitySweep>(w));
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(w.res<engine::Assets<SweepUiMaterial>>()->get(sweep->h)->sweep, 0.0f);
    EXPECT_EQ(w.get<engine::ImageNode>(one<MobilityIcon>(w))->colour, glm::vec4(0, 0, 0, 0.6f));

    // Art nodes draw nothing until they are filled.
    std::vector<std::string_view> paths;
    // Visits every node that has both an image and a UiArt, in all the trees. The paths are kept
    // as views, so they last no longer than the text they point to.
    for (auto [image, art] : w.query<const engine::ImageNode&, const UiArt&>()) {
        EXPECT_EQ(image.colour, glm::vec4(0.0f)) << art.path;
        EXPECT_FALSE(image.image.id().valid()) << art.path;
        paths.push_back(art.path);
    }
    // The HUD's own art: the fill, four frame pieces, the ring, two bar fills, the plate's border.
    const auto count = [&](std::string_view path) { return std::count(paths.begin(), paths.end(), path); };
    EXPECT_EQ(count("Interface\\TargetingFrame\\UI-StatusBar"), 1);
    EXPECT_EQ(count("Interface\\MainMenuBar\\UI-MainMenuBar-Dwarf"), 4);
    EXPECT_EQ(count("Interface\\Buttons\\UI-Quickslot2"), 1);
    EXPECT_EQ(count("Interface\\TargetingFrame\\UI-TargetingFrame-BarFill"), 2);
    EXPECT_EQ(count("Interface\\Tooltips\\Nameplate-Border"), 1);
    // The tint waits in UiArt while the ImageNode's own colour is still zero, as the loop above
    // checked, so the authored colour has to be read from here.
    EXPECT_EQ(w.get<UiArt>(one<XpFill>(w))->tint, srgb(0.58f, 0.0f, 0.55f));
    EXPECT_EQ(w.get<UiArt>(one<ShieldFill>(w))->tint, srgb(0.85f, 0.9f, 1.0f, 0.75f));

    // at(0) throws for a text without spans, where plain indexing would be undefined behaviour.
    const auto text_of = [&](Entity e) { return w.get<engine::Text>(e)->spans.at(0).text; };
    EXPECT_EQ(text_of(one<TimerText>(w)), "00:00");
    EXPECT_EQ(text_of(one<LevelText>(w)), "Level 1");
    EXPECT_EQ(text_of(one<KillText>(w)), "Kills 0");
    EXPECT_EQ(text_of(one<HpLevel>(w)), "1");
    EXPECT_EQ(w.get<engine::TextFont>(one<XpText>(w))->font, ARIALN);
    EXPECT_EQ(*w.get<engine::Visibility>(one<XpText>(w)), engine::Visibility::Hidden);
    EXPECT_EQ(*w.get<engine::Visibility>(one<HpFrame>(w)), engine::Visibility::Hidden);
    EXPECT_EQ(w.get<engine::TextShadow>(one<TimerText>(w))->offset, glm::vec2(1.5f, 1.5f));
    EXPECT_EQ(w.get<engine::TextShadow>(one<XpText>(w))->colour, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(w.get<engine::TextFont>(one<BannerText>(w))->font_size, 30.0f);
    // Both rows are built empty; their slots come from spawn_icon_slots once there is a run to
    // show.
    EXPECT_TRUE(children(w, one<AbilityRow>(w)).empty());
    EXPECT_TRUE(children(w, one<PassiveRow>(w)).empty());

    // The level line holds its three texts in order, in the HUD font at 14 with the black shadow:
    // level and rung in gold, kills in white.
    const Entity line = w.get<engine::ChildOf>(one<LevelText>(w))->parent;
    const auto texts = children(w, line);
    ASSERT_EQ(texts, (std::vector<Entity>{one<LevelText>(w), one<KillText>(w), one<RungText>(w)}));
    // A copy, so that the builder can be called in a second world that has no HudFont resource of
    // its own.
    const HudFont font = *w.res<HudFont>();
    const glm::vec4 gold = srgb(1.0f, 0.82f, 0.0f), white(1.0f);
    const engine::Text wants[] = {engine::Text::plain("Level 1", gold), engine::Text::plain("Kills 0", white),
                                  engine::Text::plain("", gold)};
    // The same line as the level line builder spawns it, so the HUD and the builder cannot drift.
    engine::ui_test::UiApp bare;
    // This entity belongs to the bare app's world. Its id means nothing in the first world, which
    // is why look takes the world along with the entity.
    const Entity bare_line = bare.w.spawn(engine::Node{});
    // The system would add three more texts on every frame, so the bare app is updated exactly
    // once. The lambda holds references to bare_line and font, which outlive that update.
    bare.app.add_systems(engine::Update, engine::system("line", [&](engine::Commands commands) {
                                             the_level_line(commands, bare_line, font);
                                         }));
    bare.app.update();
    const auto built = children(bare.w, bare_line);
    ASSERT_EQ(built.size(), 3u);
    // Copies everything that makes up a text's look into one tuple that can be compared across
    // worlds. TextLayout may be absent and so becomes an optional; the three flags pin which
    // marker each text has, so two swapped markers fail even if the texts look alike.
    const auto look = [](World& in, Entity e) {
        const auto* layout = in.get<engine::TextLayout>(e);
        return std::tuple(*in.get<engine::Text>(e), *in.get<engine::TextFont>(e), *in.get<engine::TextShadow>(e),
                          layout ? std::optional(*layout) : std::nullopt,
                          std::array{in.has<LevelText>(e), in.has<KillText>(e), in.has<RungText>(e)});
    };
    // Two checks per text: against the literal values, which pins what the line says, and against
    // the builder's result, which also covers the layout and the markers.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(wants[i].spans[0].text);
        EXPECT_EQ(*w.get<engine::Text>(texts[i]), wants[i]);
        EXPECT_EQ(*w.get<engine::TextFont>(texts[i]), (engine::TextFont{std::string(FRIZQT), 14, 400, std::nullopt}));
        EXPECT_EQ(*w.get<engine::TextShadow>(texts[i]), (engine::TextShadow{{1.5f, 1.5f}, {0, 0, 0, 1}}));
        EXPECT_EQ(look(w, texts[i]), look(bare.w, built[i]));
    }
}

TEST(ArenaHudLayout, NodesHaveTheAuthoredPxAtHeight768AndFollowTheWindowsHeight) {
    struct Case {
        glm::uvec2 window;
        float factor;
        std::optional<float> override_factor;
        // The window's physical height divided by its factor, or by the override when there is
        // one, and then by 768. For 1536 px at factor 2 that is 768 / 768 = 1.
        float scale;  // the interface scale the window asks for
    };
    // The three windows 1536 px high reach the same physical size by different ways: through the
    // interface scale, the window's factor or the override. The last case goes below the authored
    // height, where halves have to be rounded.
    const Case cases[] = {{{1366, 768}, 1, std::nullopt, 1},
                          {{2732, 1536}, 1, std::nullopt, 2},
                          {{2732, 1536}, 2, std::nullopt, 1},
                          {{2732, 1536}, 1, 2.0f, 1},
                          {{684, 384}, 1, std::nullopt, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.y << " px at factor " << c.factor << " overridden by "
                                        << c.override_factor.value_or(0));
        Screens s(c.window, c.factor, c.override_factor);
        World& w = s.w;
        // Multiplying the factor back in leaves the physical height over 768, so k is 2 in all
        // three 1536 px cases and 0.5 at 384 px, whatever split the window reports.
        const float k = c.scale * c.override_factor.value_or(c.factor);  // physical px per authored px
        const glm::vec2 win(c.window);
        EXPECT_FLOAT_EQ(w.res<engine::UiScale>()->v, c.scale);
        // The experience bar sits centred on the bottom edge; its frame's last piece at 768 px.
        const glm::vec4 bar = rect(w, one<XpBar>(w));
        // At 384 px the edge falls on 384 - 6.5 = 377.5 and rounds to 378. The expected height is
        // then the distance between the rounded edges, 384 - 378 = 6, and not 6.5 rounded by
        // itself, which would give 7.
        const float top = std::round(win.y - 13 * k);  // edges land on whole pixels
        EXPECT_EQ(bar, glm::vec4(std::round(win.x / 2 - 512 * k), top, 1024 * k, win.y - top));
        Entity last_piece{};
        // The frame pieces share one path, so the last one is told apart by its uv. Comparing
        // floats exactly works because 11/256 has an exact binary form.
        for (auto [e, art] : w.query<Entity, const UiArt&>())
            if (art.uv[2] == 11.0f / 256) last_piece = e;
        EXPECT_EQ(rect(w, last_piece), glm::vec4(bar.x + 768 * k, bar.y, 256 * k, std::round(10 * k)));
        // The top bar's padding places the ability and passive rows in the 300-wide left column.
        const glm::vec4 abilities = rect(w, one<AbilityRow>(w));
        // The vec2 constructor keeps x and y of the box, so this checks that the row starts 10
        // authored px from the left and from the top.
        EXPECT_EQ(glm::vec2(abilities), glm::vec2(10 * k));
        EXPECT_EQ(abilities.z, 300 * k);
        // An empty ability row has no height, which leaves 10 px of padding and the 6 px gap: 16
        // px at k = 1, 32 at k = 2 and 8 at k = 0.5.
        EXPECT_EQ(rect(w, one<PassiveRow>(w)).y, 10 * k + 6 * k);  // after the empty ability row and the gap
    }
}

TEST(ArenaHudLayout, TheInterfaceScaleIsTheLogicalHeightOver768AndIsWrittenOnlyWhenItMoves) {
    engine::platform::Window win;
    struct Case {
        unsigned height;
        float factor;
        std::optional<float> override_factor;
        // Empty where no scale can be worked out: a window of zero height, or a factor of zero
        // that would be divided by.
        std::optional<float> want;
    };
    // 1080 / 768 is 1.40625. An override wins over the factor: 1536 px with factor 2 but override
    // 1 counts as 1536 logical px and gives 2.
    const Case cases[] = {
        {768, 1, std::nullopt, 1.0f},   {1080, 1, std::nullopt, 1.40625f}, {1536, 2, std::nullopt, 1.0f},
        {1536, 1, 2.0f, 1.0f},          {1536, 2, 1.0f, 2.0f},             {0, 1, std::nullopt, std::nullopt},
        {768, 0, std::nullopt, std::nullopt},
    };
    // One window serves all the cases, so every pass sets height, factor and override and nothing
    // carries over from the case before.
    for (const Case& c : cases) {
        win.physical = {1024, c.height};
        win.scale_factor = c.factor;
        win.scale_override = c.override_factor;
        EXPECT_EQ(ui_scale_for(win), c.want) << c.height << " at " << c.factor;
    }

    engine::ui_test::UiApp ui({1920, 1080});
    int writes = 0;
    ui.app.add_systems(engine::Update, make_apply_ui_scale());
    // Runs in PostUpdate, after the scale system in Update, so a write is counted in the frame
    // that made it.
    ui.app.add_systems(engine::PostUpdate, engine::system("watch", [&](engine::Res<engine::UiScale> scale) {
                                              if (scale.is_changed()) ++writes;
                                          }));
    ui.app.update();
    EXPECT_FLOAT_EQ(ui.w.res<engine::UiScale>()->v, 1.40625f);
    // The count so far serves as a baseline; what matters is that the next two frames do not raise
    // it.
    const int after_first = writes;
    EXPECT_GE(after_first, 1);
    ui.app.update();
    ui.app.update();
    EXPECT_EQ(writes, after_first);  // quiet frames leave the scale unmarked
    // Nudges within 0.0001 are not written either; a real change is.
    ui.w.res_mut<engine::UiScale>()->v = 1.40625f + 0.00005f;
    ui.app.update();
    const int nudged = writes;
    ui.app.update();
    EXPECT_EQ(writes, nudged);
    // The float comparison allows about 0.0000005 here, far less than the nudge of 0.00005, so a
    // scale put back to 1.40625 would fail.
    EXPECT_FLOAT_EQ(ui.w.res<engine::UiScale>()->v, 1.40625f + 0.00005f);
    ui.w.get_mut<engine::platform::Window>(ui.window)->physical = {1920, 768};
    ui.app.update();
    EXPECT_EQ(ui.w.res<engine::UiScale>()->v, 1.0f);
    // Without a window, or with two primary ones, nothing is written.
    ui.w.spawn(engine::platform::Window{}, engine::platform::PrimaryWindow{});
    // The first window, now 768 px high, would ask for 1, so a surviving 3 shows that the system
    // wrote nothing while two primary windows exist.
    ui.w.res_mut<engine::UiScale>()->v = 3.0f;
    ui.app.update();
    EXPECT_EQ(ui.w.res<engine::UiScale>()->v, 3.0f);
}

// Returns a reference into the table and not a copy, because Owned stores the address of its
// definition. at() throws on an index beyond the table.
const data::AbilityDef& ability(std::size_t i) { return data::ABILITIES.at(i); }

TEST(ArenaHudLayout, IconSlotsFollowTheRunsOrderWithTheirSizeTipIconSweepAndRank) {
    engine::ui_test::UiApp ui;
    World& w = ui.w;
    engine::init_asset<SweepUiMaterial>(w);
    ArenaRun run;
    // The last number of each entry is the rank, and the slots must show it as text. The ranks 1,
    // 3 and 2 differ, so a slot that took its rank from another entry would fail.
    run.abilities = {Owned{&ability(0), 0.0f, 1}, Owned{&ability(1), 0.0f, 3}};
    run.passives = {OwnedPassive{&data::PASSIVES.at(0), 2}};
    const Entity abilities = w.spawn(engine::Node{});
    const Entity passives = w.spawn(engine::Node{});
    // Has no guard against a second run: every update would append the slots again, so this test
    // updates the app once.
    ui.app.add_systems(engine::Update, engine::system("slots", [&](engine::Commands commands) {
                                           spawn_icon_slots(commands, abilities, SlotRow::Abilities, run, "font");
                                           spawn_icon_slots(commands, passives, SlotRow::Passives, run, "font");
                                       }));
    ui.app.update();

    struct Want {
        Entity row;
        std::size_t index;
        float size;
        std::uint32_t spell;
        std::string rank;
        TipFor tip;
    };
    const Want wants[] = {
        {abilities, 0, 40, ability(0).spell, "1", TipFor::ability(0)},
        {abilities, 1, 40, ability(1).spell, "3", TipFor::ability(1)},
        {passives, 0, 30, data::PASSIVES.at(0).spell, "2", TipFor::passive(0)},
    };
    for (const Want& want : wants) {
        SCOPED_TRACE(::testing::Message() << want.size << " px slot " << want.index);
        const auto slots = children(w, want.row);
        // The row decides what is expected: two slots for the abilities, one for the passives.
        ASSERT_EQ(slots.size(), want.row == abilities ? 2u : 1u);
        const Entity frame = slots[want.index];
        // No scale system runs in this app, so the computed widths are the authored 40 and 30 px.
        EXPECT_EQ(rect(w, frame).z, want.size);
        EXPECT_EQ(*w.get<TipFor>(frame), want.tip);
        EXPECT_EQ(*w.get<engine::Interaction>(frame), engine::Interaction::None);
        EXPECT_EQ(*w.get<engine::BorderColor>(frame), engine::BorderColor::all(srgb(0.55f, 0.45f, 0.25f)));
        const auto parts = children(w, frame);
        ASSERT_EQ(parts.size(), want.row == abilities ? 3u : 2u);  // icon, [sweep,] rank holder
        EXPECT_EQ(w.get<SpellIcon>(parts[0])->spell, want.spell);
        // The icon is 2 px narrower than its frame: 38 in an ability slot, 28 in a passive one.
        EXPECT_EQ(rect(w, parts[0]).z, want.size - 2);
        EXPECT_EQ(w.get<engine::ImageNode>(parts[0])->colour, glm::vec4(0, 0, 0, 0.6f));
        // Passive slots have no sweep, and their parts[1] is the rank holder, so these checks must
        // stay inside the branch.
        if (want.row == abilities) {
            // The index ties the sweep to the ability's place in run.abilities, the same place its
            // slot has in the row.
            EXPECT_EQ(w.get<AbilitySweep>(parts[1])->index, want.index);
            const auto* m = w.get<engine::MaterialNode<SweepUiMaterial>>(parts[1]);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(w.res<engine::Assets<SweepUiMaterial>>()->get(m->h)->sweep, 0.0f);
        }
        // The rank holder comes last in both kinds of slot, so back() finds it among two parts as
        // well as among three.
        const Entity rank = children(w, parts.back()).at(0);
        EXPECT_EQ(w.get<engine::Text>(rank)->spans.at(0).text, want.rank);
        EXPECT_EQ(w.get<engine::TextFont>(rank)->font, "font");
    }
}

// Boxes are x, y, width, height. The comparisons are strict, so boxes that merely touch do not
// overlap: one from 0 to 40 and one starting at 40 give 40 < 40, which is false. A box of zero
// width strictly inside another still counts as overlapping.
bool overlap(glm::vec4 a, glm::vec4 b) { return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w; }

// A mage with every ability: fifteen slots would run 656 px in one line, on under the clock and
// the level line; they wrap in the 300-wide left column, and the passives start below them.
TEST(ArenaHudLayout, FullIconRowsWrapInTheLeftColumnClearOfTheClockAndLevelLine) {
    Screens s({1024, 768});
    World& w = s.w;
    ArenaRun run;
    run.class_ = &data::CLASSES.at(6);
    for (std::string_view id : run.class_->abilities) run.abilities.push_back(Owned{&data::ability(id), 0.0f, 8});
    // The line counts expected below are worked out for fifteen abilities, so the test stops if
    // the class table holds another number.
    ASSERT_EQ(run.abilities.size(), 15u);
    for (std::size_t j = 0; j < 14; ++j) run.passives.push_back(OwnedPassive{&data::PASSIVES.at(j), 1});
    const Entity abilities = one<AbilityRow>(w), passives = one<PassiveRow>(w);
    bool built = false;
    s.ui.app.add_systems(engine::Update, engine::system("slots", [&](engine::Commands commands) {
                                             // The app runs two more frames; without the flag the
                                             // second one would add every slot again and the rows
                                             // would hold 30 and 28.
                                             if (std::exchange(built, true)) return;
                                             spawn_icon_slots(commands, abilities, SlotRow::Abilities, run, "font");
                                             spawn_icon_slots(commands, passives, SlotRow::Passives, run, "font");
                                         }));
    s.ui.app.update();
    s.ui.app.update();

    std::vector<glm::vec4> centre;
    // Read after the updates, so these are the boxes of the laid-out texts. The rung text belongs
    // to the set although it starts out empty.
    for (Entity e : {one<TimerText>(w), one<LevelText>(w), one<KillText>(w), one<RungText>(w)}) centre.push_back(rect(w, e));
    struct Row {
        Entity row;
        std::size_t count;
        float size;
        // How many slots fit into 300 px with gaps of 4. Six of 40 px take 260 and a seventh would
        // need 304; eight of 30 px take 268 and a ninth would need 302.
        std::size_t per_line;
    };
    // Lives outside the loop over the rows, so the passive slots are also compared with all the
    // ability slots.
    std::vector<glm::vec4> slots;
    for (const Row& r : {Row{abilities, 15, 40, 6}, Row{passives, 14, 30, 8}}) {
        SCOPED_TRACE(r.size);
        const glm::vec4 row = rect(w, r.row);
        const auto frames = children(w, r.row);
        ASSERT_EQ(frames.size(), r.count);
        // Division rounded up: (15 + 5) / 6 gives 3 lines of abilities and (14 + 7) / 8 gives 2 of
        // passives. The heights checked next are then 3 × 40 + 2 × 4 = 128 and 2 × 30 + 4 = 64.
        const std::size_t lines = (r.count + r.per_line - 1) / r.per_line;
        EXPECT_EQ(row.w, lines * r.size + (lines - 1) * 4) << "the row holds its lines";
        for (std::size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            const glm::vec4 slot = rect(w, frames[i]);
            EXPECT_EQ(slot, glm::vec4(row.x + (i % r.per_line) * (r.size + 4), row.y + (i / r.per_line) * (r.size + 4), r.size, r.size));
            // The column runs from the 10 px of padding to 10 + 300 = 310.
            EXPECT_GE(slot.x, 10);
            EXPECT_LE(slot.x + slot.z, 310);
            for (const glm::vec4& c : centre) EXPECT_FALSE(overlap(slot, c));
            for (const glm::vec4& other : slots) EXPECT_FALSE(overlap(slot, other));
            // Added after the comparisons, so a slot is not tested against itself.
            slots.push_back(slot);
        }
    }
    // With the row at 10 and 128 px high, the passives start at 10 + 128 + 6 = 144.
    EXPECT_EQ(rect(w, passives).y, rect(w, abilities).y + rect(w, abilities).w + 6);
}

TEST(ArenaHudLayout, TheTooltipBoxHasItsBackgroundBorderOrFallbackColourAndItsBody) {
    glue::backdrop::BackdropEdges edges;
    // A default handle is enough: whether there is a background depends on the optional being
    // filled, not on the image behind the handle.
    const engine::Handle<engine::Image> tile;
    struct Case {
        const char* name;
        bool background, border;
    };
    const Case cases[] = {{"both", true, true}, {"no border", true, false}, {"no background", false, true}, {"neither", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new app for each case, so the box and its parts from one case cannot be found in the
        // next.
        engine::ui_test::UiApp ui;
        World& w = ui.w;
        const Entity box = w.spawn(engine::Node{});
        Entity body{};
        // The second line leaves its right text unset, which is the case that must give a row with
        // a single text.
        std::vector<TipLine> lines(2);
        lines[0].left = "Frost Nova";
        lines[0].right = "Rank 2";
        lines[0].right_colour = glm::vec4(0.5f, 0.5f, 0.5f, 1);
        lines[0].size = 14;
        lines[1].left = "Freezes nearby foes.";
        lines[1].left_colour = glm::vec4(1, 0.82f, 0, 1);
        ui.app.add_systems(engine::Update, engine::system("tip", [&](engine::Commands commands) {
                                               // body doubles as the flag that the box is built: it
                                               // is null until spawn_tooltip returns the new
                                               // entity, which spawn_tip_rows needs as its parent.
                                               if (body != Entity{}) return;
                                               body = spawn_tooltip(commands, box, c.background ? std::optional(tile) : std::nullopt,
                                                                    1.5f, c.border ? &edges : nullptr);
                                               spawn_tip_rows(commands, body, lines, "tipfont");
                                           }));
        ui.app.update();
        EXPECT_NE(w.get<GameTooltip>(box), nullptr);
        // Far above the screen roots, whose orders run from 400 to 440, so the tooltip draws over
        // every panel.
        EXPECT_EQ(w.get<engine::GlobalZIndex>(box)->v, 1000);
        EXPECT_EQ(*w.get<engine::Visibility>(box), engine::Visibility::Hidden);
        EXPECT_EQ(*w.get<engine::FocusPolicy>(box), engine::FocusPolicy::Pass);
        EXPECT_EQ(w.get<engine::Node>(box)->max_width, engine::Val::px(300));
        const auto* fallback = w.get<engine::BackgroundColor>(box);
        // The plain colour is there unless both the background and the border are given, so three
        // of the four cases have it.
        EXPECT_EQ(fallback != nullptr, !(c.background && c.border));
        if (fallback) {
            EXPECT_EQ(fallback->colour, srgb(0.09f, 0.09f, 0.19f, 0.95f));
        }

        const auto parts = children(w, box);
        // The parts come as background, border, body, with the absent ones left out: 3, 2, 2 and 1
        // parts over the four cases. The body is last each time.
        ASSERT_EQ(parts.size(), std::size_t(c.background) + std::size_t(c.border) + 1);
        EXPECT_EQ(parts.back(), body);
        EXPECT_NE(w.get<TipBody>(body), nullptr);
        if (c.background) {
            const auto* image = w.get<engine::ImageNode>(parts[0]);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->mode.kind, engine::ImageMode::Tiled);
            // 1.5 is the scale handed to spawn_tooltip, so the expected stretch is 1.5 × 16 / 64 =
            // 0.375.
            EXPECT_FLOAT_EQ(image->mode.tiled.stretch_value, 1.5f * 16 / 64);
            EXPECT_EQ(w.get<engine::Node>(parts[0])->left, engine::Val::px(5));
        }
        if (c.border) {
            // Without a background the border moves up to index 0.
            const auto* rig = w.get<glue::backdrop::BackdropRig>(parts[c.background ? 1 : 0]);
            ASSERT_NE(rig, nullptr);
            EXPECT_EQ(rig->edge, 16.0f);
            EXPECT_EQ(children(w, parts[c.background ? 1 : 0]).size(), 8u);
        }

        // One row per line; the right text only where the line has one.
        const auto rows = children(w, body);
        ASSERT_EQ(rows.size(), 2u);
        const auto first = children(w, rows[0]);
        const auto second = children(w, rows[1]);
        ASSERT_EQ(first.size(), 2u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(w.get<engine::Node>(rows[0])->justify, engine::JustifyContent::SpaceBetween);
        EXPECT_EQ(w.get<engine::Text>(first[1])->spans.at(0), (engine::TextSpan{"Rank 2", glm::vec4(0.5f, 0.5f, 0.5f, 1)}));
        // The right text is justified to the right, while SpaceBetween on its row pushes it to the
        // far edge.
        EXPECT_EQ(*w.get<engine::TextLayout>(first[1]), (engine::TextLayout{engine::Justify::Right, false}));
        // The line's size holds for its right text too, not just for the left one.
        EXPECT_EQ(w.get<engine::TextFont>(first[1])->font_size, 14.0f);
        EXPECT_EQ(w.get<engine::TextFont>(first[0])->font, "tipfont");
        EXPECT_EQ(w.get<engine::Text>(second[0])->spans.at(0).colour, glm::vec4(1, 0.82f, 0, 1));
        EXPECT_EQ(w.get<engine::TextShadow>(second[0])->offset, glm::vec2(1, 1));
    }
}

}  // namespace
}  // namespace quarnel_app::skarrow::hud
