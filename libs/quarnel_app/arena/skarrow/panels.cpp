// The level-up, pause, results and bag panels: their trees, which root each phase shows, the bag
// panel's rebuilding and the results panel's values.
#include "quarnel_app/arena/skarrow/panels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include <fmt/format.h>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/arena/skarrow/hud_text.hpp"
#include "quarnel_app/arena/skarrow/progress.hpp"

namespace quarnel_app::skarrow::hud {

namespace panels_detail {

using engine::Val;
using glue::widgets::srgb;

// The named colours of the screens (sRGB, stored linear as the node interface takes them).
glm::vec4 gold() { return srgb(1.0f, 0.82f, 0.0f); }
// These are functions because each call converts its sRGB values through srgb; callers pass the
// result straight on as a linear colour.
glm::vec4 grey() { return srgb(0.6f, 0.6f, 0.6f); }
glm::vec4 bronze() { return srgb(0.55f, 0.45f, 0.25f); }
glm::vec4 parchment() { return srgb(0.85f, 0.78f, 0.6f); }
glm::vec4 ember() { return srgb(0.18f, 0.06f, 0.04f, 0.95f); }
// Full white has the same value in sRGB and in linear space, so it needs no conversion. The single
// value also fills alpha, which makes this one opaque and the next one fully clear.
constexpr glm::vec4 kLinearWhite{1.0f};
constexpr glm::vec4 kTransparent{0.0f};

// The bag's name lines by find quality, 0 to 4.
glm::vec4 quality_colour(std::uint8_t tier) {
    switch (tier) {
        case 1: return srgb(0.118f, 1.0f, 0.0f);
        case 2: return srgb(0.0f, 0.439f, 0.867f);
        case 3: return srgb(0.639f, 0.208f, 0.933f);
        case 4: return srgb(1.0f, 0.502f, 0.0f);
        // Tier 0 lands here, and so does a tier above 4, so an unexpected value still gives a
        // readable white name.
        default: return srgb(1.0f, 1.0f, 1.0f);
    }
}

// The order is left, right, top, bottom, not the clockwise order of CSS: px_rect(20, 20, 8, 8)
// means 20 at the sides and 8 above and below.
engine::UiRect px_rect(float left, float right, float top, float bottom) {
    return {Val::px(left), Val::px(right), Val::px(top), Val::px(bottom)};
}

// A text node under `parent`, with the markers given.
template <class... M>
engine::Entity spawn_text(engine::Commands& commands, engine::Entity parent, const HudFont& font, std::string_view s,
                          float size, glm::vec4 colour, bool centred, M... markers) {
    // The markers join the same spawn as the text, so a system that looks for them finds a
    // complete node. They may be any component: the results panel passes a Visibility this way.
    TextElement t = text(font.font, s, size, colour);
    return commands
        .spawn(std::move(t.text), std::move(t.font), t.shadow,
               engine::TextLayout{centred ? engine::Justify::Center : engine::Justify::Left, true}, engine::Node{},
               engine::ChildOf{parent}, std::move(markers)...)
        .id();
}

// A panel button: the engine's button behaviour, its action, idle colour and frame.
engine::Entity spawn_button(engine::Commands& commands, engine::Entity parent, engine::Node node, UiAction action,
                            glm::vec4 base, glm::vec4 border, float radius = 4.0f) {
    // The idle colour is stored twice on purpose of state: BaseColor keeps it, while
    // BackgroundColor is what is drawn and starts out equal to it.
    return commands
        .spawn(std::move(node), engine::Button{}, engine::Interaction::None, action, BaseColor{base},
               engine::BackgroundColor{base}, engine::BorderColor::all(border), engine::BorderRadius::all(radius),
               engine::ChildOf{parent})
        .id();
}

// The ember buttons of the pause panel: width 240, 20 × 8 padding, a bronze frame of 2.
void pause_button(engine::Commands& commands, engine::Entity parent, const HudFont& font, std::string_view label,
                  UiAction action) {
    engine::Node n;
    n.width = Val::px(240);
    n.justify = engine::JustifyContent::Center;
    n.padding = px_rect(20, 20, 8, 8);
    n.border = engine::UiRect::all(Val::px(2));
    const engine::Entity b = spawn_button(commands, parent, n, action, ember(), bronze());
    spawn_text(commands, b, font, label, 20, kLinearWhite, false);
}

// The rays' twelve soft golden wedges: 24 stops π/12 apart, alpha 0.07 on the even ones and 0 on
// the odd ones, turned about the node's centre.
engine::BackgroundGradient rays_gradient() {
    engine::ConicGradient cone;
    // The last stop, 23, lies at 23π/12, one step short of the full turn, so none falls on top of
    // stop 0.
    for (int i = 0; i < 24; ++i)
        cone.stops.push_back({srgb(1.0f, 0.8f, 0.3f, i % 2 == 0 ? 0.07f : 0.0f),
                              static_cast<float>(i) * std::numbers::pi_v<float> / 12.0f, 0.5f});
    return {{std::move(cone)}};
}

// The stat cards' fill, from the top edge to the bottom edge.
engine::BackgroundGradient stat_card_gradient() {
    return {{engine::LinearGradient{std::numbers::pi_v<float>,
                                    {{srgb(0.2f, 0.14f, 0.05f, 0.92f), Val::percent(0), 0.5f},
                                     {srgb(0.04f, 0.03f, 0.02f, 0.94f), Val::percent(100), 0.5f}}}}};
}

// Target state of a root: shown is inherited visibility and flex display, hidden is hidden and none.
template <class Q>
void show(Q& roots, bool shown) {
    // Both properties change together: hidden visibility alone would leave the root its place in
    // the layout, and Display::None takes that away too.
    const engine::Visibility vis = shown ? engine::Visibility::Inherited : engine::Visibility::Hidden;
    const engine::Display display = shown ? engine::Display::Flex : engine::Display::None;
    for (auto [visibility, node] : roots) {
        visibility.set_if_neq(vis);
        // The node is compared through the read access first and opened for editing only on a
        // difference, so running this every frame leaves unchanged roots untouched.
        if (node->display != display) node.edit().display = display;
    }
}

}  // namespace panels_detail

void build_level_up_panel(engine::Commands& commands, engine::Entity root, const HudFont& font) {
    using namespace panels_detail;
    // The square is placed absolutely, so it takes no room in the column of texts. Its top left
    // corner goes to the middle of the root and the margins pull it back by 700, half of its 1400,
    // which centres it.
    engine::Node rays;
    rays.position = engine::PositionType::Absolute;
    rays.left = Val::percent(50);
    rays.top = Val::percent(50);
    rays.width = Val::px(1400);
    rays.height = Val::px(1400);
    rays.margin.left = Val::px(-700);
    rays.margin.top = Val::px(-700);
    commands.spawn(rays, engine::FocusPolicy::Pass, engine::UiTransform{}, rays_gradient(), cards::Rays{},
                   engine::ChildOf{root});

    spawn_text(commands, root, font, "LEVEL UP", 52, gold(), true);
    spawn_text(commands, root, font, "Choose your power", 16, parchment(), true, LevelUpSub{});
    // The row is spawned empty here; its OfferRow marker is the handle by which the cards' parent
    // can be found.
    engine::Node row;
    row.margin.top = Val::px(28);
    row.margin.bottom = Val::px(16);
    row.column_gap = Val::px(22);
    commands.spawn(row, OfferRow{}, engine::ChildOf{root});
    spawn_text(commands, root, font, "Click a card, or press 1, 2 or 3", 14, grey(), true);
}

// The buttons do nothing by themselves: each carries a UiAction as a component, and that value is
// what tells them apart.
void build_pause_panel(engine::Commands& commands, engine::Entity root, const HudFont& font) {
    using namespace panels_detail;
    spawn_text(commands, root, font, "Paused", 46, gold(), true);
    pause_button(commands, root, font, "Resume", UiAction::Resume);
    pause_button(commands, root, font, "Abandon run", UiAction::ToMenu);
    pause_button(commands, root, font, "Quit game", UiAction::Quit);
}

// Builds only the frame of the panel. The texts that depend on the run start empty and carry
// markers, through which refresh_results fills the statistics, the line and the tasks later
// without rebuilding the tree.
void build_results_panel(engine::Commands& commands, engine::Entity root, const HudFont& font) {
    using namespace panels_detail;
    spawn_text(commands, root, font, "", 64, gold(), true, OverTitle{});
    spawn_text(commands, root, font, "", 18, parchment(), true, OverLine{});

    engine::Node row;
    row.margin.top = Val::px(14);
    row.margin.bottom = Val::px(14);
    row.column_gap = Val::px(12);
    const engine::Entity stats = commands.spawn(row, engine::ChildOf{root}).id();
    // The order is a contract with result_stat: OverStat{p} stores the position in this list, and
    // case p there supplies the value. Swapping two labels without swapping the cases would put a
    // number under the wrong heading.
    static constexpr std::array<std::string_view, 5> kLabels{"Survived", "Level", "Kills", "Damage", "Bosses"};
    for (std::size_t p = 0; p < kLabels.size(); ++p) {
        engine::Node card;
        card.width = Val::px(128);
        card.direction = engine::FlexDirection::Column;
        card.align = engine::AlignItems::Center;
        card.padding = px_rect(10, 10, 12, 12);
        card.border = engine::UiRect::all(Val::px(1));
        card.row_gap = Val::px(4);
        const engine::Entity c = commands
                                     .spawn(card, engine::BorderColor::all(bronze()), engine::BorderRadius::all(8.0f),
                                            stat_card_gradient(), engine::ChildOf{stats})
                                     .id();
        spawn_text(commands, c, font, "", 26, kLinearWhite, true, OverStat{p});
        spawn_text(commands, c, font, kLabels[p], 12, grey(), true);
    }

    spawn_text(commands, root, font, "", 15, grey(), true, OverStats{});
    // Starts both hidden and, through the node inserted below, absent from the layout, so an empty
    // tasks line leaves no gap before refresh_results has run.
    const engine::Entity tasks = spawn_text(commands, root, font, "", 15, gold(), true, OverTasks{}, engine::Visibility::Hidden);
    engine::Node absent;
    absent.display = engine::Display::None;
    // spawn_text has already given the entity a default node; this insert puts the one with
    // Display::None in its place.
    commands.entity(tasks).insert(absent);

    engine::Node again;
    again.width = Val::px(260);
    again.justify = engine::JustifyContent::Center;
    again.margin.top = Val::px(8);
    again.padding = px_rect(20, 20, 11, 11);
    again.border = engine::UiRect::all(Val::px(2));
    const engine::Entity a = spawn_button(commands, root, again, UiAction::ToMenu, ember(), gold());
    // A golden glow around the way back.
    commands.entity(a).insert(engine::BoxShadow{{engine::ShadowStyle{srgb(1.0f, 0.7f, 0.2f, 0.35f), 0, 0, 0, 16}}});
    spawn_text(commands, a, font, "Play again", 22, gold(), false);

    engine::Node quit;
    quit.justify = engine::JustifyContent::Center;
    quit.padding = px_rect(16, 16, 6, 6);
    const engine::Entity q = spawn_button(commands, root, quit, UiAction::Quit, kTransparent, bronze(), 0.0f);
    spawn_text(commands, q, font, "Quit game", 15, grey(), false);
}

// The root carries the bag revision and the cursor it was built from. refresh_loadout compares
// exactly these two values to decide whether the panel is still current, so they must match what
// the sheet below shows.
engine::Entity spawn_loadout_panel(engine::Commands& commands, const Run& run, std::size_t cursor, const HudFont& font) {
    using namespace panels_detail;
    engine::Node n;
    n.position = engine::PositionType::Absolute;
    // Zero on all four edges of an absolute node stretches it over its whole containing area,
    // which lets the two centre settings put the sheet in the middle.
    n.left = n.right = n.top = n.bottom = Val::px(0);
    n.align = engine::AlignItems::Center;
    n.justify = engine::JustifyContent::Center;
    const engine::Entity root =
        commands.spawn(n, engine::FocusPolicy::Block, engine::GlobalZIndex{Z_LOADOUT}, LoadoutPanel{run.bag_rev, cursor}).id();
    build_loadout_sheet(commands, root, run, cursor, font);
    return root;
}

void build_loadout_sheet(engine::Commands& commands, engine::Entity root, const Run& run, std::size_t cursor,
                         const HudFont& font) {
    using namespace panels_detail;
    engine::Node n;
    n.direction = engine::FlexDirection::Column;
    n.padding = engine::UiRect::all(Val::px(20));
    n.border = engine::UiRect::all(Val::px(2));
    n.row_gap = Val::px(8);
    const engine::Entity sheet =
        commands
            .spawn(n, engine::BorderColor::all(srgb(1.0f, 1.0f, 1.0f)), engine::BorderRadius::all(10.0f),
                   engine::BackgroundColor{srgb(0.03f, 0.025f, 0.02f, 0.96f)}, engine::ChildOf{root})
            .id();

    const glm::vec4 dim = srgb(0.7f, 0.7f, 0.7f);
    spawn_text(commands, sheet, font, "Loadout", 30, srgb(1.0f, 1.0f, 1.0f), false);
    // Slot 0 is the weapon in hand and slot 1 the one carried along. Either may be null, and each
    // has its own wording for that case.
    const data::WeaponDef* wielded = run.equipped[0];
    const data::WeaponDef* carried = run.equipped[1];
    spawn_text(commands, sheet, font,
               wielded ? fmt::format("Wielded: {}", wielded->name) : std::string("Wielded: your class's first weapon"), 17,
               kLinearWhite, false);
    spawn_text(commands, sheet, font, carried ? fmt::format("Carried: {}", carried->name) : std::string("Carried: nothing"),
               17, kLinearWhite, false);
    if (run.bag.empty())
        spawn_text(commands, sheet, font, "The bag is empty. Kills leave finds; walk over them.", 15, dim, false);
    for (std::size_t k = 0; k < run.bag.size(); ++k) {
        // Bag entries are dereferenced without a check, so whatever fills the bag must store only
        // non-null pointers.
        const data::WeaponDef& find = *run.bag[k];
        engine::Node column;
        column.direction = engine::FlexDirection::Column;
        const engine::Entity entry = commands.spawn(column, engine::ChildOf{sheet}).id();
        // Players count from 1 while the cursor counts from 0: with the cursor at 0, the entry
        // labelled 1 is gold. The highlight replaces the quality colour, and a cursor beyond the
        // last find highlights nothing.
        spawn_text(commands, entry, font, fmt::format("{}  {}", k + 1, find.name), 18,
                   k == cursor ? gold() : quality_colour(find.tier), false);
        spawn_text(commands, entry, font, item_line(find), 14, srgb(0.8f, 0.78f, 0.72f), false);
    }
    spawn_text(commands, sheet, font,
               "Press a find's number to equip it, or choose one with the directions and confirm. B returns.", 15, dim,
               false);
}

// The largest unit is tested first: 2,500,000 gives "2.5M", 12,345 gives "12.3k" and 812.4 gives
// "812".
std::string damage_text(double damage) {
    if (damage >= 1'000'000.0) return fmt::format("{:.1f}M", damage / 1'000'000.0);
    if (damage >= 10'000.0) return fmt::format("{:.1f}k", damage / 1'000.0);
    // NaN fails both comparisons above and is caught here, so it shows as "0".
    if (!std::isfinite(damage)) return "0";
    // Adding 0 turns a rounded −0 into 0.
    return fmt::format("{:.0f}", std::round(damage) + 0.0);
}

std::string result_stat(const Run& run, std::size_t position) {
    switch (position) {
        case 0: {
            // Whole seconds, as the HUD timer counts them; minutes are not capped.
            const float c = run.clock;
            // The clamp comes before the cast because converting a float beyond the integer's
            // range is undefined; a clock below 1 or NaN gives 0. A clock of 125.9 becomes 125 and
            // prints "02:05", and 6000 prints "100:00".
            const std::uint64_t whole = c >= 1.0f ? static_cast<std::uint64_t>(std::min(c, 1.0e18f)) : 0;
            return fmt::format("{:02}:{:02}", whole / 60, whole % 60);
        }
        case 1: return fmt::format("{}", run.level);
        case 2: return fmt::format("{}", run.kills);
        case 3: return damage_text(run.damage_dealt);
        case 4: return fmt::format("{}", run.bosses);
        // A position without a statistic gives an empty string.
        default: return {};
    }
}

// A win takes the map's own text. Otherwise the closing ring is blamed only when the run ended
// within 30 seconds of its arrival, and every other defeat gets the general sentence.
std::string result_line(const Run& run, const Selection& selection) {
    if (run.won) return std::string(selection.map_def().victory);
    if (run.wave != 0) {
        // Seconds since the latest ring arrived: the n-th ring arrives at 135 n − 67.5 s.
        const double since = static_cast<double>(run.clock) - (135.0 * run.wave - 67.5);
        if (since >= 0.0 && since <= 30.0)
            return fmt::format(
                "Fell {} s after the ring closed: its enemies are faster than you and stay until killed. Cut through "
                "where it is thinnest.",
                static_cast<long>(std::round(std::max(since, 1.0))));
    }
    return "The horde was too much this time.";
}

// Only one notice is shown, and the order of the tests is the priority: a newer build's progress
// hides a failed save, which hides a file set aside. The views point at string literals, so they
// stay valid after the return.
std::string_view progress_notice(bool newer, bool save_failed, bool set_aside) {
    if (newer) return "A newer build's progress is kept; this build did not write over it.";
    if (save_failed) return "Progress could not be saved.";
    if (set_aside) return "An unreadable progress file was set aside.";
    return {};
}

// Returns a string of its own, so the caller may pass a temporary as the result. The early return
// avoids a trailing space when there is no notice.
std::string over_line(std::string_view result, std::string_view notice) {
    if (notice.empty()) return std::string(result);
    return fmt::format("{} {}", result, notice);
}

void show_panels(engine::Res<engine::State<Phase>> phase, PanelRoots roots) {
    using namespace panels_detail;
    const Phase p = phase->current;
    // The HUD stays up beneath the level-up, bag and pause screens. The bag has no root to switch
    // below, since its panel is spawned and despawned by refresh_loadout and dismiss_loadout.
    const bool in_run = p == Phase::Playing || p == Phase::LevelUp || p == Phase::Bag || p == Phase::Paused;
    show(roots.menu, p == Phase::Menu);
    show(roots.hud, in_run);
    show(roots.level_up, p == Phase::LevelUp);
    show(roots.pause, p == Phase::Paused);
    show(roots.over, p == Phase::GameOver);
}

void refresh_results(engine::Res<Run> run, engine::Res<Selection> selection,
                     engine::Option<engine::Res<progress::Progress>> progress, ResultTexts texts) {
    using namespace panels_detail;
    for (auto [stat, t] : texts.stats) {
        // Skips an index outside the five statistics, whose text would otherwise be overwritten
        // with an empty string.
        if (stat.index >= 5) continue;
        put_text(t, result_stat(*run, stat.index));
    }
    // The progress resource is optional. Without it the notice and the tasks are both empty, and
    // the panel shows the run's own results alone.
    const progress::Progress* record = progress ? &**progress : nullptr;
    const std::string_view notice =
        record ? progress_notice(record->newer, record->save_failed, record->set_aside) : std::string_view{};
    const std::string line = over_line(result_line(*run, *selection), notice);
    for (auto [t] : texts.line) put_text(t, line);
    const std::string tasks = record ? record->line() : std::string{};
    // Shown outright (not inherited) with a line; without one it is hidden and laid out as absent,
    // so "Play again" follows the statistics line.
    const engine::Visibility vis = tasks.empty() ? engine::Visibility::Hidden : engine::Visibility::Visible;
    const engine::Display display = tasks.empty() ? engine::Display::None : engine::Display::Flex;
    for (auto [t, visibility, node] : texts.tasks) {
        put_text(t, tasks);
        visibility.set_if_neq(vis);
        // Only the display field is edited, so the rest of the node's layout stays as it was.
        if (node->display != display) node.edit().display = display;
    }
}

// Keeps a panel that matches the present state and replaces one that does not. Since bag_rev and
// the cursor are the whole comparison, a change to the bag or the equipped weapons appears only if
// bag_rev changes with it.
void refresh_loadout(engine::Commands commands, engine::Res<Run> run, engine::Res<BagCursor> cursor,
                     engine::Option<engine::Res<HudFont>> font, engine::Query<engine::Entity, const LoadoutPanel&> panels) {
    const LoadoutPanel wanted{run->bag_rev, cursor->index};
    bool kept = false;
    for (auto [e, built] : panels) {
        if (built == wanted) {
            kept = true;
            continue;
        }
        auto ec = commands.entity(e);
        // Recursive, because the sheet and its texts are descendants of the root and must go with
        // it.
        engine::despawn_recursive(ec);
    }
    if (kept) return;
    // Used when the font resource is not there, so the panel can still be built; it is a local
    // that outlives the call below.
    const HudFont fallback{std::string(FRIZQT)};
    spawn_loadout_panel(commands, *run, cursor->index, font ? **font : fallback);
}

// Removes each panel whatever it was built from, so the next refresh_loadout finds none and builds
// afresh.
void dismiss_loadout(engine::Commands commands, engine::Query<engine::Entity, engine::With<LoadoutPanel>> panels) {
    for (auto [e] : panels) {
        auto ec = commands.entity(e);
        engine::despawn_recursive(ec);
    }
}

// These makers attach a name and nothing else; order and run conditions are left to whoever adds
// the systems.
engine::SystemConfigs make_show_panels() { return engine::system<&show_panels>("skarrow::hud::show_panels"); }
engine::SystemConfigs make_refresh_results() { return engine::system<&refresh_results>("skarrow::hud::refresh_results"); }
engine::SystemConfigs make_refresh_loadout() { return engine::system<&refresh_loadout>("skarrow::hud::refresh_loadout"); }
engine::SystemConfigs make_dismiss_loadout() { return engine::system<&dismiss_loadout>("skarrow::hud::dismiss_loadout"); }

}  // namespace quarnel_app::skarrow::hud
