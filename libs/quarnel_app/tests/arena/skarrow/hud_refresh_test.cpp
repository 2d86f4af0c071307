// The in-run HUD refresh on a headless arena with a fixed frame time: the top bar's texts and the
// experience bar follow the run, and on frames where nothing changed only the level, timer and kill
// texts are written; the banner runs out on the paused-aware clock, the rows are rebuilt only for a
// new loadout, the sweeps follow the casting cooldown, the mobility slot appears at its level, the
// hero plate follows the hero on screen, icons and art are filled once, and keys and panel buttons
// change the phase.
#include "quarnel_app/arena/skarrow/hud_refresh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/arena/skarrow/abilities.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/game/skarrow/fill.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/mobility.hpp"
#include "quarnel_app/arena/skarrow/panels.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/build_id.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::skarrow::hud {
namespace {

using namespace std::chrono_literals;
using engine::platform::KeyCode;
using ArenaRun = quarnel_app::skarrow::Run;  // gtest fixtures have a Run of their own

// What the frame wrote: entities whose text, node, visibility or font changed since the last count,
// which texts, and how many of them are the level, timer and kill texts that every frame writes.
struct Writes {
    std::size_t texts = 0, nodes = 0, shown = 0, fonts = 0;
    std::vector<engine::Entity> written_texts;
    std::size_t every_frame = 0;
    std::size_t total() const { return texts + nodes + shown + fonts; }
    std::size_t beyond_every_frame() const { return total() - every_frame; }
};
void count_writes(engine::Query<engine::Entity, engine::Changed<engine::Text>> texts,
                  engine::Query<engine::Entity, engine::Changed<engine::Node>> nodes,
                  engine::Query<engine::Entity, engine::Changed<engine::Visibility>> shown,
                  engine::Query<engine::Entity, engine::Changed<engine::TextFont>> fonts,
                  engine::Query<engine::Entity, engine::Changed<engine::Text>, engine::With<LevelText>> levels,
                  engine::Query<engine::Entity, engine::Changed<engine::Text>, engine::With<TimerText>> timers,
                  engine::Query<engine::Entity, engine::Changed<engine::Text>, engine::With<KillText>> kills,
                  engine::ResMut<Writes> w) {
    *w = Writes{texts.count(), nodes.count(), shown.count(), fonts.count(), {},
                levels.count() + timers.count() + kills.count()};
    for (auto [e] : texts) w->written_texts.push_back(e);
}

// The arena with its landed systems and the HUD's marked nodes, spawned here as the layout would.
struct Hud {
    engine::App app;

    Hud() {
        app.add_plugin(engine::TimePlugin{});
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(100ms));
        app.insert_resource(quarnel_world::build_id::BuildId{});
        app.insert_resource(engine::platform::InputState{});
        app.add_message<engine::platform::MouseWheel>();
        app.add_message<engine::platform::WindowFocused>();
        app.insert_resource(engine::UiScale{});
        app.init_resource<Writes>();
        app.add_plugin(SkarrowPlugin{});
        app.add_systems(engine::Last, engine::system<&count_writes>("test::count_writes"));
        engine::install_hierarchy_hooks(w());
        app.update();  // the start-up builds the screens
    }
    engine::World& w() { return app.world(); }
    ArenaRun& run() { return *w().res_mut<ArenaRun>(); }
    const Writes& frame() {
        app.update();
        return *w().res<Writes>();
    }
    Phase phase() { return w().res<engine::State<Phase>>()->current; }
    void go(Phase p) {
        w().res_mut<engine::NextState<Phase>>()->set(p);
        frame();
    }
    // One frame with the key down, then the key up again.
    void key(KeyCode k) {
        auto& in = *w().res_mut<engine::platform::InputState>();
        in.keys.press(k);
        frame();
        in.keys.release(k);
        in.keys.clear();
    }
    // The node the screens' set-up made with this marker; one made here where the set-up has none.
    template <class M>
    engine::Entity node() {
        for (auto [e] : w().query<engine::Entity, engine::With<M>>()) return e;
        return w().spawn(M{}, engine::Text::plain(""), engine::TextFont{}, engine::Node{}, engine::Visibility::Inherited);
    }
    std::string text_of(engine::Entity e) { return w().get<engine::Text>(e)->spans.at(0).text; }
};

TEST(HudRefresh, ClockTextsAndExperienceNeed) {
    struct Clock {
        float seconds;
        const char* text;
    };
    for (const Clock& c : {Clock{59.9f, "00:59"}, Clock{3600.0f, "60:00"}, Clock{6000.0f, "100:00"},
                           Clock{7507.0f, "125:07"}, Clock{-3.0f, "00:00"}, Clock{NAN, "00:00"}})
        EXPECT_EQ(clock_text(c.seconds), c.text) << c.seconds;
    struct Need {
        std::uint32_t level;
        float need;
    };
    for (const Need& n : {Need{0, 5}, Need{1, 5}, Need{2, 29}, Need{3, 61}, Need{10, 509}}) {
        ArenaRun run;
        run.level = n.level;
        EXPECT_EQ(xp_need(run), n.need) << n.level;
    }
    EXPECT_EQ(whole(-1.0f), 0u);
    EXPECT_EQ(whole(33.9f), 33u);
    EXPECT_EQ(whole(1e12f), 4294967295u);
}

TEST(HudRefresh, StatisticsLineNamesRaceClassZoneAndRung) {
    ArenaRun run;
    Selection selection;
    run.race = 2;
    const std::string tail = std::string(" in ") + std::string(selection.map_def().name) + " on " +
                             std::string(run.difficulty->name) + "   \u2014   press Enter to play again";
    EXPECT_EQ(stats_line(run, selection), "Orc " + std::string(run.class_->name) + tail);
    for (std::uint8_t unknown : {0, 9, 255}) {
        run.race = unknown;
        EXPECT_EQ(stats_line(run, selection).substr(0, 2), "? ") << int(unknown);
    }
    EXPECT_EQ(race_name(4), "Night Elf");
}

// The top bar, the experience bar and the results texts follow the run; a frame without a change
// writes only the level, timer and kill texts, which are written every frame, and one changed value
// adds only its own texts.
TEST(HudRefresh, TextsFollowTheRunAndQuietFramesWriteOnlyTheEveryFrameTexts) {
    Hud t;
    const auto level = t.node<LevelText>();
    const auto timer = t.node<TimerText>();
    const auto kills = t.node<KillText>();
    const auto rung = t.node<RungText>();
    const auto xp = t.node<XpText>();
    const auto title = t.node<OverTitle>();
    const auto stats = t.node<OverStats>();
    const auto fill = t.node<XpFill>();
    t.frame();
    ArenaRun& run = t.run();
    run.level = 2;
    run.xp = 33.0f;
    run.clock = 59.9f;
    run.kills = 7;
    run.won = true;
    t.frame();
    EXPECT_EQ(t.text_of(level), "Level 2");
    EXPECT_EQ(t.text_of(timer), "00:59");
    EXPECT_EQ(t.text_of(kills), "Kills 7");
    EXPECT_EQ(t.text_of(rung), t.run().difficulty->name);
    EXPECT_EQ(t.text_of(xp), "XP 33 / 29");  // pending level-ups show both numbers as they are
    EXPECT_EQ(t.w().get<engine::Node>(fill)->width, engine::Val::percent(100));
    EXPECT_EQ(t.text_of(title), "Victory!");
    EXPECT_EQ(t.text_of(stats), stats_line(t.run(), *t.w().res<Selection>()));

    const auto written_every_frame = [&](const Writes& w) {
        for (const engine::Entity e : {level, timer, kills})
            if (std::ranges::find(w.written_texts, e) == w.written_texts.end()) return false;
        return true;
    };
    const Writes& quiet = t.frame();
    EXPECT_TRUE(written_every_frame(quiet));
    EXPECT_EQ(quiet.texts, 3u);
    EXPECT_EQ(quiet.total(), 3u);
    t.run().kills = 8;
    const Writes& one = t.frame();
    // Beside those three, the results panel's kill card, nothing else.
    EXPECT_TRUE(written_every_frame(one));
    EXPECT_EQ(one.texts, 4u);
    EXPECT_EQ(one.total(), 4u);
    EXPECT_EQ(t.text_of(kills), "Kills 8");

    t.run().level = 1;
    t.run().xp = 1.25f;
    t.run().won = false;
    t.frame();
    EXPECT_EQ(t.text_of(xp), "XP 1 / 5");
    EXPECT_EQ(t.w().get<engine::Node>(fill)->width, engine::Val::percent(25));
    EXPECT_EQ(t.text_of(title), "You have fallen");
}

// The banner runs out on the virtual clock, is empty while the cards are up and comes back after
// them with the time it had; an empty banner goes in the frame it is seen.
TEST(HudRefresh, BannerWaitsOutTheCardsAndClearsWhenItRunsOut) {
    Hud t;
    const auto banner = t.node<BannerText>();
    t.go(Phase::Playing);
    t.run().banner = Banner{"The ring closes", 0.25f};
    t.frame();
    EXPECT_EQ(t.text_of(banner), "The ring closes");
    t.go(Phase::LevelUp);
    for (int i = 0; i < 5; ++i) t.frame();
    EXPECT_EQ(t.text_of(banner), "");
    ASSERT_TRUE(t.run().banner);
    t.go(Phase::Playing);
    EXPECT_EQ(t.text_of(banner), "The ring closes");
    t.frame();
    t.frame();
    EXPECT_FALSE(t.run().banner);
    EXPECT_EQ(t.text_of(banner), "");
    t.run().banner = Banner{"", 10.0f};
    t.frame();
    EXPECT_FALSE(t.run().banner);
}

// The rows are built on the first frame and again only when the loadout revision moves.
TEST(HudRefresh, RowsAreRebuiltOnlyForANewLoadout) {
    Hud t;
    const auto abilities = t.node<AbilityRow>();
    const auto passives = t.node<PassiveRow>();
    auto kids = [&t](engine::Entity row) {
        const auto* c = t.w().get<engine::Children>(row);
        return c ? c->to_vector() : std::vector<engine::Entity>{};
    };
    t.frame();
    EXPECT_TRUE(kids(abilities).empty());
    ArenaRun& run = t.run();
    run.abilities = {{&data::ABILITIES[0], 0.0f, 3}, {&data::ABILITIES[1], 0.0f, 1}};
    run.passives = {{&data::PASSIVES[0], 2}};
    t.frame();
    EXPECT_TRUE(kids(abilities).empty());  // same revision, same rows
    t.run().loadout_rev = 1;
    t.frame();
    const auto built = kids(abilities);
    ASSERT_EQ(built.size(), 2u);
    ASSERT_EQ(kids(passives).size(), 1u);
    std::vector<std::uint32_t> icons;
    for (engine::Entity slot : built)
        for (engine::Entity e : engine::descendants(t.w(), slot))
            if (const auto* icon = t.w().get<SpellIcon>(e)) icons.push_back(icon->spell);
    EXPECT_EQ(icons, (std::vector<std::uint32_t>{data::ABILITIES[0].spell, data::ABILITIES[1].spell}));
    t.frame();
    EXPECT_EQ(kids(abilities), built);
    t.run().abilities.pop_back();
    t.run().loadout_rev = 2;
    t.frame();
    EXPECT_EQ(kids(abilities).size(), 1u);
    for (engine::Entity old : built) EXPECT_FALSE(t.w().alive(old));
}

TEST(HudRefresh, SweepsFollowTheCastingCooldown) {
    static const data::AbilityDef fourteen = [] {
        data::AbilityDef d = data::ABILITIES[0];
        d.cooldown = 14.0f;
        return d;
    }();
    static const data::AbilityDef tiny = [] {
        data::AbilityDef d = data::ABILITIES[0];
        d.cooldown = 0.1f;
        return d;
    }();
    ArenaRun run;  // the first class owns no synergy pair
    struct Case {
        const data::AbilityDef* def;
        std::uint8_t rank;
        float recharge;
        float cooldown;
    };
    const Case cases[] = {
        {&fourteen, 1, 0.0f, 14.0f},
        {&fourteen, 5, 0.0f, 14.0f * std::pow(0.93f, 4.0f)},
        {&fourteen, 1, 0.8f, 14.0f * 0.35f},
        {&fourteen, 1, 0.95f, 14.0f * 0.35f},
        {&tiny, 1, 0.0f, 0.2f},
    };
    for (const Case& c : cases) {
        const Owned owned{c.def, 0.0f, c.rank};
        EXPECT_NEAR(ability_cooldown(run, owned, c.recharge), c.cooldown, 1e-4f) << c.rank << " " << c.recharge;
    }
    EXPECT_FLOAT_EQ(ability_sweep(run, {&fourteen, 7.0f, 1}, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(ability_sweep(run, {&fourteen, 20.0f, 1}, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ability_sweep(run, {&fourteen, -1.0f, 1}, 0.0f), 0.0f);
    // A synergy that shortens the cooldown still gives a full sweep right after the cast.
    ArenaRun priest;
    priest.class_ = &*std::ranges::find(data::CLASSES, std::string_view("Priest"), &data::ClassDef::name);
    priest.abilities = {{&data::ability("holy_nova"), 0.0f, 1}, {&data::ability("greater_heal"), 0.0f, 2}};
    const Owned& heal = priest.abilities[1];
    ASSERT_FLOAT_EQ(priest.synergy_cooldown(*heal.def), 0.8f);
    priest.abilities[1].timer = abilities::cast_of(heal, priest.stats(), priest, 0.0f).cooldown;
    EXPECT_FLOAT_EQ(ability_sweep(priest, heal, priest.stats().recharge), 1.0f);
    EXPECT_FLOAT_EQ(mobility_sweep(8.0f, 8.0f), 1.0f);
    EXPECT_FLOAT_EQ(mobility_sweep(0.005f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(mobility_sweep(0.0f, 0.0f), 0.0f);
}

engine::Node none_node() {
    engine::Node n;
    n.display = engine::Display::None;
    return n;
}
engine::ImageNode image_of(glm::vec4 colour) {
    engine::ImageNode i;
    i.colour = colour;
    return i;
}

// One system of the HUD on a bare app, for the systems that need nothing of the arena's chains.
struct Bare {
    engine::App app;
    explicit Bare(engine::SystemConfigs system) {
        app.add_plugin(engine::TimePlugin{});
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(100ms));
        app.init_resource<Writes>();
        app.insert_resource(ArenaRun{});
        app.add_systems(engine::Update, std::move(system));
        app.add_systems(engine::Last, engine::system<&count_writes>("test::count_writes"));
        engine::install_hierarchy_hooks(app.world());
    }
    engine::World& w() { return app.world(); }
    const Writes& frame() {
        app.update();
        return *w().res<Writes>();
    }
};

TEST(HudRefresh, MobilitySlotAppearsAtItsLevelAndArmsItsIcon) {
    Bare t(engine::group(make_refresh_mobility()));
    engine::init_asset<SweepUiMaterial>(t.w());
    auto& store = *t.w().res_mut<engine::Assets<SweepUiMaterial>>();
    const auto sweep = store.add(SweepUiMaterial{0.0f});
    const auto slot = t.w().spawn(MobilitySlot{}, none_node());
    const auto icon = t.w().spawn(MobilityIcon{}, engine::ImageNode{}, IconDone{});
    t.w().spawn(MobilitySweep{}, engine::MaterialNode<SweepUiMaterial>{sweep});
    ArenaRun& run = *t.w().res_mut<ArenaRun>();
    run.level = mobility::kFromLevel - 1;
    ASSERT_EQ(run.mobility(), nullptr);
    t.frame();
    EXPECT_EQ(t.frame().beyond_every_frame(), 0u);  // not laid out, nothing written
    EXPECT_EQ(t.w().get<engine::Node>(slot)->display, engine::Display::None);
    t.w().res_mut<ArenaRun>()->level = mobility::kFromLevel;
    const MobilityDef* def = t.w().res<ArenaRun>()->mobility();
    ASSERT_NE(def, nullptr);
    t.w().res_mut<ArenaRun>()->mobility_cooldown = def->cooldown * 0.25f;
    t.frame();
    EXPECT_EQ(t.w().get<engine::Node>(slot)->display, engine::Display::Flex);
    ASSERT_NE(t.w().get<SpellIcon>(icon), nullptr);
    EXPECT_EQ(t.w().get<SpellIcon>(icon)->spell, def->spell);
    EXPECT_FALSE(t.w().has<IconDone>(icon));
    EXPECT_FLOAT_EQ(store.get(sweep)->sweep, 0.25f);
    // Armed once: filled by the icon system, it stays filled.
    t.w().insert(icon, IconDone{});
    EXPECT_EQ(t.frame().beyond_every_frame(), 0u);
    EXPECT_TRUE(t.w().has<IconDone>(icon));
}

TEST(HudRefresh, AbilitySweepsWriteTheirMaterialsAndLeavePastTheEndAlone) {
    Bare t(engine::group(make_update_cooldown_sweeps()));
    engine::init_asset<SweepUiMaterial>(t.w());
    auto& store = *t.w().res_mut<engine::Assets<SweepUiMaterial>>();
    const auto first = store.add(SweepUiMaterial{0.0f});
    const auto stray = store.add(SweepUiMaterial{0.7f});
    t.w().spawn(AbilitySweep{0}, engine::MaterialNode<SweepUiMaterial>{first});
    t.w().spawn(AbilitySweep{1}, engine::MaterialNode<SweepUiMaterial>{stray});
    ArenaRun& run = *t.w().res_mut<ArenaRun>();
    run.abilities = {{&data::ABILITIES[0], 0.0f, 1}};
    run.abilities[0].timer = ability_cooldown(run, run.abilities[0], run.stats().recharge) * 0.5f;
    t.frame();
    EXPECT_FLOAT_EQ(store.get(first)->sweep, 0.5f);
    EXPECT_FLOAT_EQ(store.get(stray)->sweep, 0.7f);
}

TEST(HudRefresh, PlateLayoutAtTheReferenceSizes) {
    const PlateLayout p = plate_layout({500.0f, 400.0f}, {1024.0f, 768.0f}, 1.0f);
    EXPECT_EQ(p, (PlateLayout{436, 388, 128, 32, 4, 19, 103, 9, 116, 23, 11}));
    // Beyond a diagonal of 1280 the plate grows at half the rate; the lengths are handed to the
    // nodes divided by the interface scale.
    const float s = 1.40625f;
    const PlateLayout big = plate_layout({0.0f, 0.0f}, {1920.0f, 1080.0f}, s);
    EXPECT_FLOAT_EQ(big.frame_width * s, 174.0f);
    EXPECT_FLOAT_EQ(big.frame_height * s, 44.0f);
    const PlateLayout huge = plate_layout({0.0f, 0.0f}, {7680.0f, 4320.0f}, 1.0f);
    EXPECT_FLOAT_EQ(huge.level_size, 32.0f);
}

// The plate stands over the hero's feet on screen, hides while the hero is behind the camera and
// comes back when it is in view again; an open bag sheet leaves it where it is, drawn over the sheet.
TEST(HudRefresh, HeroPlateFollowsTheHeroOnScreen) {
    Bare t(engine::group(make_hero_plate()));
    engine::World& w = t.w();
    engine::platform::Window window;
    window.physical = {1024, 768};
    w.spawn(window, engine::platform::PrimaryWindow{});
    engine::Projection projection;
    std::get<engine::Perspective>(projection.p).aspect = 1024.0f / 768.0f;
    w.spawn(quarnel_world::view::WorldCamera{}, engine::Camera{}, projection,
            engine::Transform::looking_at({0, 10, 20}, {0, 0, 0}, {0, 1, 0}));
    const auto hero = w.spawn(hero::Hero{}, engine::Transform{});
    const auto frame = w.spawn(HpFrame{}, engine::Node{}, engine::Visibility::Hidden);
    const auto fill = w.spawn(HpFill{}, engine::Node{});
    const auto shield = w.spawn(ShieldFill{}, engine::Node{});
    const auto level = w.spawn(HpLevel{}, engine::Text::plain("1"), engine::TextFont{});
    ArenaRun& run = *w.res_mut<ArenaRun>();
    run.level = 7;
    run.health = run.stats().max_health * 0.5f;
    run.shield = run.stats().max_health * 0.25f;
    run.shield_time = 1.0f;
    t.frame();
    EXPECT_EQ(*w.get<engine::Visibility>(frame), engine::Visibility::Inherited);
    const engine::Node& n = *w.get<engine::Node>(frame);
    EXPECT_NEAR(n.left.v, 512.0f - 64.0f, 0.01f);
    EXPECT_NEAR(n.top.v, 384.0f - 12.0f, 0.01f);
    EXPECT_EQ(n.width, engine::Val::px(128));
    EXPECT_EQ(w.get<engine::Node>(fill)->width, engine::Val::percent(50));
    EXPECT_EQ(w.get<engine::Node>(shield)->width, engine::Val::percent(25));
    EXPECT_EQ(w.get<engine::Text>(level)->spans[0].text, "7");
    EXPECT_EQ(w.get<engine::TextFont>(level)->font_size, 11.0f);
    EXPECT_EQ(t.frame().beyond_every_frame(), 0u);
    w.get_mut<engine::Transform>(hero)->translation = {0, 0, 40};
    t.frame();
    EXPECT_EQ(*w.get<engine::Visibility>(frame), engine::Visibility::Hidden);
    w.get_mut<engine::Transform>(hero)->translation = {0, 0, 0};
    w.res_mut<ArenaRun>()->shield_time = 0.0f;
    t.frame();
    EXPECT_EQ(*w.get<engine::Visibility>(frame), engine::Visibility::Inherited);
    EXPECT_EQ(w.get<engine::Node>(shield)->width, engine::Val::percent(0));
    w.spawn(LoadoutPanel{}, engine::Node{});
    t.frame();
    EXPECT_EQ(*w.get<engine::Visibility>(frame), engine::Visibility::Inherited);
    EXPECT_NEAR(w.get<engine::Node>(frame)->left.v, 512.0f - 64.0f, 0.01f);
}

TEST(HudRefresh, ExperienceNumbersShowOnlyWhileTheBarIsHovered) {
    Bare t(engine::group(make_xp_hover()));
    const auto bar = t.w().spawn(XpBar{}, engine::Interaction::None);
    const auto text = t.w().spawn(XpText{}, engine::Visibility::Hidden);
    for (auto [state, shown] : {std::pair{engine::Interaction::Hovered, engine::Visibility::Inherited},
                                std::pair{engine::Interaction::Pressed, engine::Visibility::Inherited},
                                std::pair{engine::Interaction::None, engine::Visibility::Hidden}}) {
        *t.w().get_mut<engine::Interaction>(bar) = state;
        t.frame();
        EXPECT_EQ(*t.w().get<engine::Visibility>(text), shown);
    }
    // Only a change of the hover state counts: a text shown by someone else stays as it is.
    *t.w().get_mut<engine::Visibility>(text) = engine::Visibility::Visible;
    t.frame();
    EXPECT_EQ(*t.w().get<engine::Visibility>(text), engine::Visibility::Visible);
}

// Icons and art over a small archive: found ones fill their nodes once, the rest keep their
// placeholders, every node is tried once, and nothing happens without the game data.
struct Filled {
    quarnel_fixtures::MemoryChain chain;
    Bare t{engine::group(make_fill_icons(), make_fill_art())};

    Filled() {
        using quarnel_fixtures::BlpWriter;
        chain.archive("interface.MPQ", {{"Interface\\Icons\\Spell_Test.blp", BlpWriter::raw_bgra(16, 16, false).bytes()},
                                        {"Interface\\Icons\\INV_Misc_QuestionMark.blp", BlpWriter::raw_bgra(8, 8, false).bytes()},
                                        {"Interface\\Test\\Art.blp", BlpWriter::raw_bgra(64, 32, false).bytes()}});
        engine::init_asset<engine::Image>(t.w());
    }
    void data() {
        quarnel_formats::spells::Displays displays;
        auto spell = [&](std::uint32_t id, std::optional<std::string> icon) {
            quarnel_formats::spells::SpellDisplay d;
            d.id = id;
            d.icon = std::move(icon);
            displays.insert(id, d);
        };
        spell(11, "Interface\\Icons\\Spell_Test");
        spell(12, "Interface\\Icons\\Spell_Gone");
        spell(14, std::nullopt);
        t.w().insert_resource(ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}});
        t.w().insert_resource(quarnel_assets::WorldAssets(chain.shared()));
    }
    engine::Entity icon(std::uint32_t spell) {
        return t.w().spawn(SpellIcon{spell}, image_of({0, 0, 0, 0.6f}));
    }
    const engine::ImageNode& image(engine::Entity e) { return *t.w().get<engine::ImageNode>(e); }
};

TEST(HudRefresh, SpellIconsFillOnceAndFallBackToTheQuestionMark) {
    Filled f;
    const auto a = f.icon(11), b = f.icon(11), gone = f.icon(12), unknown = f.icon(13), blank = f.icon(14);
    f.t.frame();
    EXPECT_FALSE(f.t.w().has<IconDone>(a));  // no game data yet: nothing tried
    f.data();
    f.t.frame();
    for (auto e : {a, b, gone, unknown, blank}) EXPECT_TRUE(f.t.w().has<IconDone>(e));
    EXPECT_TRUE(f.image(a).image.valid());
    EXPECT_EQ(f.image(a).image, f.image(b).image);
    EXPECT_EQ(f.image(a).colour, glm::vec4(1.0f));
    EXPECT_FALSE(f.image(gone).image.valid());
    EXPECT_EQ(f.image(gone).colour, glm::vec4(0, 0, 0, 0.6f));
    EXPECT_TRUE(f.image(unknown).image.valid());
    EXPECT_EQ(f.image(unknown).image, f.image(blank).image);
    EXPECT_NE(f.image(unknown).image, f.image(a).image);
    // A later node of a known spell takes the remembered texture.
    const auto later = f.icon(11);
    f.t.frame();
    EXPECT_EQ(f.image(later).image, f.image(a).image);
}

TEST(HudRefresh, ArtTakesItsSubRectangleAndTintOrWarnsOnce) {
    Filled f;
    const glm::vec4 tint{0.5f, 0.25f, 1.0f, 1.0f};
    const auto art = f.t.w().spawn(UiArt{"Interface\\Test\\Art", {0.75f, 0.25f, 1.0f, 0.5f}, tint},
                                   image_of(glm::vec4(0.0f)));
    const auto gone = f.t.w().spawn(UiArt{"Interface\\Test\\Gone"}, image_of(glm::vec4(0.0f)));
    f.t.frame();
    EXPECT_FALSE(f.t.w().has<ArtDone>(art));
    f.data();
    engine::log::clear_recent();
    f.t.frame();
    f.t.frame();
    EXPECT_TRUE(f.image(art).image.valid());
    EXPECT_EQ(f.image(art).colour, tint);
    EXPECT_EQ(f.image(art).rect, (engine::URect{{16, 16}, {48, 32}}));
    EXPECT_TRUE(f.t.w().has<ArtDone>(gone));
    EXPECT_EQ(f.image(gone).colour, glm::vec4(0.0f));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("skarrow: no UI art Interface\\Test\\Gone"), 1u);
}

// The phase keys of the arena, through the keyboard and the input chain.
TEST(HudRefresh, KeysChangeThePhase) {
    Hud t;
    t.frame();
    t.key(KeyCode::Enter);  // no complete pick: no run
    t.frame();
    EXPECT_EQ(t.phase(), Phase::Menu);
    Selection& pick = *t.w().res_mut<Selection>();
    pick.class_ = 0;
    pick.looks = {Look{49, 2, 0}};
    pick.look = 0;
    t.key(KeyCode::Enter);
    t.frame();
    EXPECT_EQ(t.phase(), Phase::Playing);
    EXPECT_EQ(t.run().loadout_rev, 1u);
    EXPECT_EQ(t.run().race, 2u);
    struct Case {
        std::vector<KeyCode> keys;
        Phase from, to;
    };
    const Case cases[] = {
        {{KeyCode::Escape}, Phase::Playing, Phase::Paused},
        {{KeyCode::Enter}, Phase::Paused, Phase::Paused},
        {{KeyCode::Escape}, Phase::Paused, Phase::Playing},
        {{KeyCode::KeyB, KeyCode::Escape}, Phase::Playing, Phase::Bag},  // both at once open the bag
        {{KeyCode::Escape}, Phase::Bag, Phase::Playing},                 // not the pause panel
        {{KeyCode::KeyB}, Phase::Playing, Phase::Bag},
        {{KeyCode::KeyB}, Phase::Bag, Phase::Playing},
        {{KeyCode::Escape, KeyCode::KeyB, KeyCode::Enter}, Phase::LevelUp, Phase::LevelUp},
        {{KeyCode::Enter}, Phase::GameOver, Phase::Menu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.from));
        if (t.phase() != c.from) t.go(c.from);
        auto& in = *t.w().res_mut<engine::platform::InputState>();
        for (KeyCode k : c.keys) in.keys.press(k);
        t.frame();
        for (KeyCode k : c.keys) in.keys.release(k);
        in.keys.clear();
        t.frame();
        EXPECT_EQ(t.phase(), c.to);
    }
}

TEST(HudRefresh, BagKeysMoveTheCursorAndEquipFinds) {
    auto bag_of = [](std::initializer_list<std::size_t> weapons) {
        ArenaRun run;
        for (std::size_t i : weapons) run.bag.push_back(&data::WEAPONS[i]);
        return run;
    };
    auto digits = [](std::vector<std::uint8_t> d) {
        input::Actions a;
        a.digits = std::move(d);
        return a;
    };
    using input::MenuKind;
    {  // an empty bag: the cursor stays 0, numbers and confirm do nothing, B leaves
        ArenaRun run;
        std::size_t cursor = 0;
        input::Actions a = digits({0});
        a.confirm = true;
        a.menu_commands = {{MenuKind::Down, 0}};
        EXPECT_FALSE(bag_keys(a, run, cursor));
        EXPECT_EQ(cursor, 0u);
        EXPECT_EQ(run.bag_rev, 0u);
    }
    {  // down on the last of three stays there; key 4 does nothing
        ArenaRun run = bag_of({0, 1, 2});
        std::size_t cursor = 2;
        input::Actions a = digits({3});
        a.menu_commands = {{MenuKind::Down, 0}, {MenuKind::Right, 0}};
        bag_keys(a, run, cursor);
        EXPECT_EQ(cursor, 2u);
        EXPECT_EQ(run.bag.size(), 3u);
        a.menu_commands = {{MenuKind::Up, 0}, {MenuKind::Left, 0}, {MenuKind::Left, 0}, {MenuKind::Shuffle, 0}};
        a.digits.clear();
        bag_keys(a, run, cursor);
        EXPECT_EQ(cursor, 0u);
    }
    {  // keys 1 and 2 at once: the second acts on the bag the first left; confirm waits for no number
        ArenaRun run = bag_of({0, 1, 2});
        const auto* second_after = run.bag[2];
        std::size_t cursor = 0;
        input::Actions a = digits({0, 1});
        a.confirm = true;
        bag_keys(a, run, cursor);
        EXPECT_EQ(run.bag_rev, 2u);
        EXPECT_TRUE(std::ranges::find(run.equipped, second_after) != run.equipped.end());
    }
    {  // confirm equips at the cursor; leaving resets the cursor
        ArenaRun run = bag_of({0, 1});
        const auto* chosen = run.bag[1];
        std::size_t cursor = 1;
        input::Actions a;
        a.confirm = true;
        bag_keys(a, run, cursor);
        EXPECT_TRUE(std::ranges::find(run.equipped, chosen) != run.equipped.end());
        a = {};
        a.back = true;
        EXPECT_TRUE(bag_keys(a, run, cursor));
        EXPECT_EQ(cursor, 0u);
    }
}

// An equip that leaves the cursor past the bag's end is undone by the next frame's clamp, even a
// frame without bag keys: the gold highlight comes back on the last find.
TEST(HudRefresh, TheBagCursorIsClampedOnAQuietFrameAfterAnEquip) {
    Hud t;
    t.go(Phase::Bag);
    ArenaRun& run = t.run();
    run.equipped = {};
    run.bag = {&data::WEAPONS[0], &data::WEAPONS[1]};
    t.w().res_mut<BagCursor>()->index = 1;
    t.key(KeyCode::Enter);
    ASSERT_EQ(run.bag.size(), 1u) << "the second find went into an empty hand";
    t.frame();
    EXPECT_EQ(t.w().res<BagCursor>()->index, 0u);
    std::vector<LoadoutPanel> panels;
    for (auto [panel] : t.w().query<const LoadoutPanel&>()) panels.push_back(panel);
    EXPECT_EQ(panels, (std::vector<LoadoutPanel>{{run.bag_rev, 0}}));
}

// The moves come before the clamp: with the cursor one past the end after an equip, Up in the next
// frame steps back from there, onto the last find.
TEST(HudRefresh, AMoveAfterAnEquipStepsBackFromPastTheEnd) {
    Hud t;
    t.go(Phase::Bag);
    ArenaRun& run = t.run();
    run.equipped = {};
    run.bag = {&data::WEAPONS[0], &data::WEAPONS[1], &data::WEAPONS[2]};
    const auto* b = run.bag[1];
    t.w().res_mut<BagCursor>()->index = 2;
    t.key(KeyCode::Enter);
    ASSERT_EQ(run.bag.size(), 2u) << "the third find went into an empty hand";
    ASSERT_EQ(t.w().res<BagCursor>()->index, 2u) << "one past the end until the next frame";
    t.key(KeyCode::ArrowUp);
    EXPECT_EQ(t.w().res<BagCursor>()->index, 1u);
    EXPECT_EQ(run.bag[1], b);
}

// Panel buttons light up while hovered or pressed and act only on their own panels.
TEST(HudRefresh, PanelButtonsActOnlyOnTheirPanels) {
    Hud t;
    const glm::vec4 base{0.1f, 0.1f, 0.1f, 1.0f};
    auto button = [&](UiAction action) {
        return t.w().spawn(action, BaseColor{base}, engine::BackgroundColor{base}, engine::Interaction::None);
    };
    const auto resume = button(UiAction::Resume), to_menu = button(UiAction::ToMenu), quit = button(UiAction::Quit);
    t.frame();
    auto press = [&](engine::Entity b, engine::Interaction state = engine::Interaction::Pressed) {
        *t.w().get_mut<engine::Interaction>(b) = state;
        t.frame();
    };
    auto colour = [&](engine::Entity b) { return t.w().get<engine::BackgroundColor>(b)->colour; };
    const glm::vec4 lit = glue::widgets::srgb(0.36f, 0.12f, 0.06f, 0.98f);
    t.go(Phase::Playing);
    press(resume);
    EXPECT_EQ(colour(resume), lit);
    press(to_menu);
    t.frame();
    EXPECT_EQ(t.phase(), Phase::Playing);  // a hidden panel's button changes only its colour
    press(to_menu, engine::Interaction::None);
    EXPECT_EQ(colour(to_menu), base);
    press(resume, engine::Interaction::Hovered);
    EXPECT_EQ(colour(resume), lit);
    press(resume, engine::Interaction::None);

    t.go(Phase::Paused);
    press(resume);
    t.frame();
    EXPECT_EQ(t.phase(), Phase::Playing);
    press(resume, engine::Interaction::None);
    t.go(Phase::GameOver);
    press(resume);
    t.frame();
    EXPECT_EQ(t.phase(), Phase::GameOver);  // resume is the pause panel's
    press(to_menu);
    t.frame();
    EXPECT_EQ(t.phase(), Phase::Menu);
    press(to_menu, engine::Interaction::None);
    t.go(Phase::GameOver);
    const auto& exits = *t.w().res<engine::Messages<engine::AppExit>>();
    const std::size_t before = exits.len();
    press(quit);
    EXPECT_EQ(exits.len(), before + 1);
}

}  // namespace
}  // namespace quarnel_app::skarrow::hud
