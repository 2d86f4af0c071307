/*
 * Builds the arena's interface as commands that spawn nodes, most of them empty or hidden until
 * another system fills them. The builders link up through markers and placeholders: art nodes
 * start transparent, icon nodes start with a placeholder colour, and sweep materials are queued so
 * that they are created with access to the world. At start-up the roots are spawned first and
 * their contents under them, and the minimap state is handed over as a resource only after the
 * tree has used it. Later calls add the icon slots and tooltip parts under entities the caller
 * already owns. Lengths are in interface px, which the scale system ties to the window's height.
 */
#include "quarnel_app/arena/skarrow/hud_layout.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/material_node.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/game/skarrow/fill.hpp"
#include "quarnel_app/arena/skarrow/hud_text.hpp"
#include "quarnel_app/arena/skarrow/minimap.hpp"
#include "quarnel_app/arena/skarrow/panels.hpp"

namespace quarnel_app::skarrow::hud {

// The percentages are of the parent, so the same node covers the window as a root and just one
// slot as a cooldown sweep. Being absolute, it takes no room among its siblings. Callers get a
// copy and may change it, as the shield does with its width.
engine::Node full_cover() {
    engine::Node n;
    n.position = engine::PositionType::Absolute;
    n.width = engine::Val::percent(100);
    n.height = engine::Val::percent(100);
    return n;
}

// In a column the justification works vertically and the alignment horizontally, so both are
// needed to centre the children both ways.
engine::Node centred_column(float gap) {
    engine::Node n = full_cover();
    n.direction = engine::FlexDirection::Column;
    n.align = engine::AlignItems::Center;
    n.justify = engine::JustifyContent::Center;
    n.row_gap = engine::Val::px(gap);
    return n;
}

namespace layout_detail {

using engine::Val;
using glue::widgets::srgb;

// As a tint, white leaves a texture's own colours unchanged; the transparent one hides an art node
// until its texture is there.
constexpr glm::vec4 WHITE{1.0f};
constexpr glm::vec4 TRANSPARENT{0.0f};
// The top bar's left column, which holds the icon rows, and the gap between their slots.
constexpr float LEFT_COLUMN = 300.0f;
// spawn_icon_slots uses this gap for the slot pitch and for the number of slots per line, so
// changing it or the column width can change where the rows break.
constexpr float SLOT_GAP = 4.0f;

glm::vec4 gold() { return srgb(1.0f, 0.82f, 0.0f); }
glm::vec4 bronze() { return srgb(0.55f, 0.45f, 0.25f); }

constexpr std::string_view STATUS_BAR = "Interface\\TargetingFrame\\UI-StatusBar";
constexpr std::string_view MAIN_BAR = "Interface\\MainMenuBar\\UI-MainMenuBar-Dwarf";
constexpr std::string_view QUICKSLOT = "Interface\\Buttons\\UI-Quickslot2";
constexpr std::string_view BAR_FILL = "Interface\\TargetingFrame\\UI-TargetingFrame-BarFill";
constexpr std::string_view PLATE_BORDER = "Interface\\Tooltips\\Nameplate-Border";

// The experience frame's four strips in the main-bar texture, top v of pieces 1 to 4.
constexpr float FRAME_V[4] = {203.0f / 256, 139.0f / 256, 75.0f / 256, 11.0f / 256};

// Leaves the node in its parent's flow; callers that need it placed freely set the position and
// offsets themselves.
engine::Node sized(Val w, Val h) {
    engine::Node n;
    n.width = w;
    n.height = h;
    return n;
}

// A text of the screens: normal weight, black shadow, the given justification and wrapping.
struct TextSpec {
    // The callers fill this struct by position in braces, so the order of the fields is part of
    // its use: text, font, size, colour, justification, wrapping, shadow.
    std::string text;
    // A view only: the path must live until spawn_text has copied it into the text's font.
    std::string_view font;
    float size = 14;
    glm::vec4 colour = WHITE;
    engine::Justify justify = engine::Justify::Left;
    bool wrap = true;
    glm::vec2 shadow{1.5f, 1.5f};
};

// Answers the new entity's commands, so the caller can chain the marker by which a refresh system
// later finds the text. The node has no size of its own set.
engine::EntityCommands spawn_text(engine::Commands& commands, engine::Entity parent, const TextSpec& t) {
    return commands.spawn(engine::Node{}, engine::Text::plain(t.text, t.colour),
                          engine::TextFont{std::string(t.font), t.size, 400, std::nullopt},
                          engine::TextShadow{t.shadow, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)},
                          engine::TextLayout{t.justify, t.wrap}, engine::ChildOf{parent});
}

// An image node that draws nothing until fill_art gives it its texture.
engine::EntityCommands spawn_art(engine::Commands& commands, engine::Entity parent, engine::Node node,
                                 std::string_view path, std::array<float, 4> uv, glm::vec4 tint) {
    // Without this colour an untextured node could show as a plain block. fill_art replaces it
    // with the tint once the texture has loaded; if the load fails, the node stays invisible.
    engine::ImageNode image;
    image.colour = TRANSPARENT;
    return commands.spawn(std::move(node), std::move(image), UiArt{path, uv, tint}, engine::ChildOf{parent});
}

// Unlike art, an icon shows a placeholder colour while it waits. fill_icons sets the colour to
// white together with the picture, since the placeholder would otherwise tint it.
engine::ImageNode placeholder() {
    engine::ImageNode image;
    image.colour = ICON_PLACEHOLDER;
    return image;
}

// Queues a new sweep material at 0 for the entity; without the material store it gets none.
void attach_sweep(engine::EntityCommands entity) {
    // The work is queued because it needs the world: the store is looked up when the queue runs,
    // and by then the entity may be gone, hence both checks. Each call adds a material of its own,
    // so one slot's sweep can move without moving the others.
    entity.queue([](engine::World& w, engine::Entity e) {
        auto* store = w.res_mut<engine::Assets<SweepUiMaterial>>();
        if (!store || !w.alive(e)) return;
        w.insert(e, engine::MaterialNode<SweepUiMaterial>{store->add(SweepUiMaterial{0.0f})});
    });
}

// The bar is 1024 px wide and centred by putting its left edge at the middle and pulling it back
// by half its width. With an interface 1366 px wide that is 683 - 512 = 171 px from the left. The
// two numbers must change together.
void spawn_xp_bar(engine::Commands& commands, engine::Entity root) {
    engine::Node bar;
    bar.position = engine::PositionType::Absolute;
    bar.left = Val::percent(50);
    bar.bottom = Val::px(0);
    bar.width = Val::px(1024);
    bar.height = Val::px(13);
    bar.margin.left = Val::px(-512);
    // The interaction state makes the bar a hover target: xp_hover watches it to show and hide the
    // text.
    const engine::Entity xp = commands
                                  .spawn(XpBar{}, bar, engine::BackgroundColor{glm::vec4(0.0f, 0.0f, 0.0f, 0.5f)},
                                         engine::Interaction::None, engine::ChildOf{root})
                                  .id();
    // Starts empty; refresh_hud sets the width as a percentage of the bar, so the fill needs no
    // knowledge of the 1024 px.
    spawn_art(commands, xp, sized(Val::percent(0), Val::percent(100)), STATUS_BAR, {0.0f, 1.0f, 0.0f, 1.0f},
              srgb(0.58f, 0.0f, 0.55f))
        .insert(XpFill{});
    // Four pieces of 256 px stand side by side at 0, 256, 512 and 768 and so span the bar's 1024
    // px.
    for (int i = 0; i < 4; ++i) {
        engine::Node piece;
        piece.position = engine::PositionType::Absolute;
        piece.left = Val::px(256.0f * float(i));
        piece.top = Val::px(0);
        piece.width = Val::px(256);
        piece.height = Val::px(10);
        // Each piece takes a strip 10/256 of the texture high and draws it 10 px high. Piece 0,
        // for example, runs from v = 203/256 to 213/256.
        spawn_art(commands, xp, piece, MAIN_BAR, {0.0f, 1.0f, FRAME_V[i], FRAME_V[i] + 10.0f / 256}, WHITE);
    }
    // The holder centres the text over the bar, and the offset of -1 lifts it by one pixel.
    engine::Node holder = full_cover();
    holder.top = Val::px(-1);
    holder.align = engine::AlignItems::Center;
    holder.justify = engine::JustifyContent::Center;
    const engine::Entity h = commands.spawn(holder, engine::ChildOf{xp}).id();
    // Hidden at the start because xp_hover acts only when the hover state changes. The text itself
    // is kept up to date even while hidden.
    spawn_text(commands, h, {"", ARIALN, 14, WHITE, engine::Justify::Center, false, {1.0f, 1.0f}})
        .insert(XpText{})
        .insert(engine::Visibility::Hidden);
}

// The slot takes no part in the layout until refresh_mobility finds that the run has a mobility
// ability and switches its display on. Its bottom edge at 24 px clears the 13 px experience bar by
// 11 px.
void spawn_mobility_slot(engine::Commands& commands, engine::Entity root) {
    engine::Node slot;
    slot.display = engine::Display::None;
    slot.position = engine::PositionType::Absolute;
    slot.left = Val::percent(50);
    slot.bottom = Val::px(24);
    // Half of the 40 px icon box, so the slot is centred on the window's middle.
    slot.margin.left = Val::px(-20);
    slot.direction = engine::FlexDirection::Column;
    slot.align = engine::AlignItems::Center;
    slot.row_gap = Val::px(2);
    const engine::Entity s = commands.spawn(MobilitySlot{}, slot, engine::ChildOf{root}).id();
    spawn_text(commands, s, {"F", FRIZQT, 18, WHITE, engine::Justify::Center});
    const engine::Entity box = commands
                                   .spawn(sized(Val::px(40), Val::px(40)), engine::Interaction::None, TipFor::mobility(),
                                          engine::ChildOf{s})
                                   .id();
    // The ring is larger than the box and centred on it: (40 - 73.6) / 2 = -16.8 px on the left
    // and top. A new box or ring size needs these offsets worked out again.
    engine::Node ring;
    ring.position = engine::PositionType::Absolute;
    ring.left = Val::px(-16.8f);
    ring.top = Val::px(-16.8f);
    ring.width = Val::px(73.6f);
    ring.height = Val::px(73.6f);
    spawn_art(commands, box, ring, QUICKSLOT, {0.0f, 1.0f, 0.0f, 1.0f}, WHITE);
    // Spawned without a SpellIcon, so fill_icons passes it over until refresh_mobility names the
    // spell.
    commands.spawn(MobilityIcon{}, sized(Val::percent(100), Val::percent(100)), placeholder(), engine::ChildOf{box});
    attach_sweep(commands.spawn(MobilitySweep{}, full_cover(), engine::ChildOf{box}));
}

// Three children share the bar with the free space between them: the left column, the clock's
// column and an empty spacer. The clock stays in the middle only because the outer two are equally
// wide.
void spawn_top_bar(engine::Commands& commands, engine::Entity root, const HudFont& font) {
    engine::Node bar;
    bar.width = Val::percent(100);
    bar.align = engine::AlignItems::Start;
    bar.justify = engine::JustifyContent::SpaceBetween;
    bar.padding = engine::UiRect::all(Val::px(10));
    const engine::Entity top = commands.spawn(bar, engine::ChildOf{root}).id();

    engine::Node left;
    left.width = Val::px(LEFT_COLUMN);
    left.direction = engine::FlexDirection::Column;
    left.row_gap = Val::px(6);
    const engine::Entity l = commands.spawn(left, engine::ChildOf{top}).id();
    // One row layout serves both rows, which start empty; spawn_icon_slots fills them and sets
    // their height.
    engine::Node row;
    row.column_gap = Val::px(SLOT_GAP);
    commands.spawn(AbilityRow{}, row, engine::ChildOf{l});
    commands.spawn(PassiveRow{}, row, engine::ChildOf{l});

    engine::Node centre;
    centre.direction = engine::FlexDirection::Column;
    centre.align = engine::AlignItems::Center;
    const engine::Entity c = commands.spawn(centre, engine::ChildOf{top}).id();
    // The text stands in until refresh_hud writes the run's clock.
    spawn_text(commands, c, {"00:00", FRIZQT, 34, WHITE, engine::Justify::Center}).insert(TimerText{});
    engine::Node line;
    line.column_gap = Val::px(14);
    const engine::Entity ln = commands.spawn(line, engine::ChildOf{c}).id();
    the_level_line(commands, ln, font);

    // As wide as the left column. Without it the clock's column would be the last child and be
    // pushed to the right edge.
    engine::Node spacer;
    spacer.width = Val::px(LEFT_COLUMN);
    commands.spawn(spacer, engine::ChildOf{top});
}

// The holder spans the full width and centres its content, so a banner of any length stays in the
// middle. Its top at 22 percent is about 169 px in a window 768 px high. An empty text stands for
// no banner.
void spawn_banner(engine::Commands& commands, engine::Entity root) {
    engine::Node holder;
    holder.position = engine::PositionType::Absolute;
    holder.top = Val::percent(22);
    holder.width = Val::percent(100);
    holder.justify = engine::JustifyContent::Center;
    const engine::Entity h = commands.spawn(holder, engine::ChildOf{root}).id();
    spawn_text(commands, h, {"", FRIZQT, 30, gold(), engine::Justify::Center}).insert(BannerText{});
}

// Builds the parts without positions: hero_plate sets the offsets and sizes on every run in which
// the hero can be placed on screen. The rest hangs under the frame, so hiding the frame hides the
// whole plate.
void spawn_hero_plate(engine::Commands& commands, engine::Entity root) {
    engine::Node absolute;
    absolute.position = engine::PositionType::Absolute;
    const engine::Entity frame =
        commands.spawn(HpFrame{}, absolute, engine::Visibility::Hidden, engine::ChildOf{root}).id();
    const engine::Entity bar = commands.spawn(HpBar{}, absolute, engine::ChildOf{frame}).id();
    spawn_art(commands, bar, sized(Val::percent(100), Val::percent(100)), BAR_FILL, {0.0f, 1.0f, 0.0f, 1.0f},
              srgb(0.0f, 1.0f, 0.0f))
        .insert(HpFill{});
    // The shield is absolute so that it lies over the health fill; in the flow the two would share
    // the bar's width. It starts at 0 percent, meaning no shield.
    engine::Node shield = full_cover();
    shield.width = Val::percent(0);
    spawn_art(commands, bar, shield, BAR_FILL, {0.0f, 1.0f, 0.0f, 1.0f}, srgb(0.85f, 0.9f, 1.0f, 0.75f))
        .insert(ShieldFill{});
    spawn_art(commands, frame, full_cover(), PLATE_BORDER, {0.0f, 1.0f, 0.0f, 1.0f}, WHITE);
    // The seat has no size and centres its child, so the level number is centred on a point and
    // stays there when it grows from one digit to two. Wrapping is off because a width of 0 would
    // leave no room for a line.
    engine::Node seat = absolute;
    seat.width = Val::px(0);
    seat.height = Val::px(0);
    seat.align = engine::AlignItems::Center;
    seat.justify = engine::JustifyContent::Center;
    const engine::Entity s = commands.spawn(HpLevelSeat{}, seat, engine::ChildOf{frame}).id();
    spawn_text(commands, s, {"1", FRIZQT, 11, srgb(1.0f, 1.0f, 0.0f), engine::Justify::Center, false, {1.0f, 1.0f}})
        .insert(HpLevel{});
}

// A null map leaves out the minimap cluster and nothing else. The map is only borrowed here; the
// caller still owns it and stores it afterwards.
void spawn_hud_tree(engine::Commands& commands, engine::Entity root, const HudFont& font, minimap::MiniMap* map) {
    spawn_xp_bar(commands, root);
    if (map) minimap::spawn_cluster(commands, root, std::string(FRIZQT), *map);
    spawn_mobility_slot(commands, root);
    spawn_top_bar(commands, root, font);
    spawn_banner(commands, root);
    spawn_hero_plate(commands, root);
}

// A full-window root: its marker, layout, draw order, start visibility and pointer policy.
template <class Marker>
engine::EntityCommands spawn_root(engine::Commands& commands, Marker marker, engine::Node node, std::int32_t z,
                                  engine::Visibility visibility) {
    // No parent is given, so the node stands at the top of its own tree and its percentages are of
    // the window.
    return commands.spawn(marker, std::move(node), engine::GlobalZIndex{z}, visibility);
}

}  // namespace layout_detail

glm::vec4 tooltip_fallback_colour() { return glue::widgets::srgb(0.09f, 0.09f, 0.19f, 0.95f); }

void setup_hud(engine::Commands commands, engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images,
               engine::Option<engine::ResMut<engine::Assets<SweepUiMaterial>>> sweeps,
               engine::Option<engine::ResMut<engine::Assets<fill::FillMaterial>>> fills) {
    using namespace layout_detail;
    (void)sweeps;  // the sweeps' materials are queued, so they find the store once it exists
    // Fonts are named by path: the text engine loads a face the first time a node asks for it.
    const HudFont font{std::string(FRIZQT)};
    // A copy goes into the resource, because the local one is still passed to the panel builders
    // below.
    commands.insert_resource(HudFont{font});

    // Stays empty without the image store; the tree and the resource below both depend on this one
    // value, so they are present or absent together.
    std::optional<minimap::MiniMap> map;
    if (images) map = minimap::MiniMap::with_image(**images);

    engine::Node hud = full_cover();
    hud.direction = engine::FlexDirection::Column;
    const engine::Entity hud_root = spawn_root(commands, HudRoot{}, hud, Z_HUD, engine::Visibility::Hidden).id();
    spawn_hud_tree(commands, hud_root, font, map ? &*map : nullptr);
    // The move must come after spawn_hud_tree, which still works on the local map through a
    // pointer.
    if (map) commands.insert_resource(std::move(*map));

    // The one root that starts visible. It is spawned without children here.
    spawn_root(commands, MenuRoot{}, full_cover(), Z_MENU, engine::Visibility::Inherited).insert(engine::FocusPolicy::Pass);

    // The backdrop is optional and the panel is not: without the material store the root simply
    // gets no material, and the panel's contents are built all the same.
    auto level_up = spawn_root(commands, LevelUpRoot{}, centred_column(18), Z_LEVEL_UP, engine::Visibility::Hidden);
    level_up.insert(engine::FocusPolicy::Pass);
    if (fills) {
        using fill::Colour;
        const auto vignette = fill::FillMaterial::with_glow(
            fill::FillMaterial::radial(Colour::srgb(0.04f, 0.025f, 0.0f, 0.72f), Colour::srgb(0.0f, 0.0f, 0.0f, 0.9f)),
            Colour::srgb(1.0f, 0.75f, 0.25f, 0.22f), 0.5f, 0.5f, 0.9114583f, 0.9114583f);
        level_up.insert(engine::MaterialNode<fill::FillMaterial>{(*fills)->add(vignette)});
    }
    build_level_up_panel(commands, level_up.id(), font);

    // The pause screen dims the field with a plain colour, so it needs no material store.
    auto pause = spawn_root(commands, PauseRoot{}, centred_column(12), Z_PAUSE, engine::Visibility::Hidden);
    pause.insert(engine::FocusPolicy::Pass).insert(engine::BackgroundColor{glm::vec4(0.0f, 0.0f, 0.0f, 0.55f)});
    build_pause_panel(commands, pause.id(), font);

    auto over = spawn_root(commands, OverRoot{}, centred_column(14), Z_OVER, engine::Visibility::Hidden);
    if (fills) {
        using fill::Colour;
        const auto vignette =
            fill::FillMaterial::radial(Colour::srgb(0.07f, 0.02f, 0.0f, 0.8f), Colour::srgb(0.0f, 0.0f, 0.0f, 0.94f));
        over.insert(engine::MaterialNode<fill::FillMaterial>{(*fills)->add(vignette)});
    }
    build_results_panel(commands, over.id(), font);
}

// A window 2160 physical pixels high with a factor of 1.5 is 1440 logical pixels high and gives
// 1440 / 768 = 1.875.
std::optional<float> ui_scale_for(const engine::platform::Window& window) {
    const float h = float(window.physical.y) / window.scale() / DESIGN_HEIGHT;
    // The negated test also catches NaN, and the second one an infinite result from a factor of 0.
    // A window of height 0 gives 0 and so no scale.
    if (!(h > 0.0f) || !std::isfinite(h)) return std::nullopt;
    return h;
}

void apply_ui_scale(
    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
    engine::Option<engine::ResMut<engine::UiScale>> scale) {
    if (!scale) return;
    auto only = windows.single();
    if (!only) return;
    const auto [window] = *only;
    const std::optional<float> h = ui_scale_for(window);
    // With no usable height the last scale stays in force.
    if (!h) return;
    // Read through the untracked side, so a quiet frame leaves the resource unmarked.
    if (std::abs(*h - (*scale).bypass_change_detection().v) > 0.0001f) (*scale)->v = *h;
}

void spawn_icon_slots(engine::Commands& commands, engine::Entity row, SlotRow which, const Run& run,
                      const std::string& font) {
    using namespace layout_detail;
    // Both lists are brought to one shape, so the placing below is written once. An entry without
    // a definition keeps its place with spell 0: the tooltip and the sweep refer to the run's
    // lists by index, and dropping an entry would shift those after it.
    struct Entry {
        std::uint32_t spell;
        std::uint8_t rank;
    };
    std::vector<Entry> entries;
    if (which == SlotRow::Abilities)
        for (const Owned& o : run.abilities) entries.push_back({o.def ? o.def->spell : 0u, o.rank});
    else
        for (const OwnedPassive& p : run.passives) entries.push_back({p.def ? p.def->spell : 0u, p.rank});
    const float s = which == SlotRow::Abilities ? 40.0f : 30.0f;
    // The slots wrap into as many lines as the left column needs: in one line a class's full set
    // of abilities would run on under the clock and the level line. The layout knows no wrapping,
    // so each slot is placed in its line and the row takes the lines' height.
    const std::size_t per_line = std::max<std::size_t>(1, std::size_t((LEFT_COLUMN + SLOT_GAP) / (s + SLOT_GAP)));
    // Rounded up, so a line that is only partly filled still counts. Abilities fit 304 / 44, so 6
    // in a line, and passives 304 / 34, so 8. Seven abilities then need (7 + 5) / 6 = 2 lines and
    // a height of 2 * 44 - 4 = 84 px; an empty row gets 0 rather than -4.
    const std::size_t lines = (entries.size() + per_line - 1) / per_line;
    const float height = lines == 0 ? 0.0f : float(lines) * (s + SLOT_GAP) - SLOT_GAP;
    // The row needs an explicit height because its slots are absolute and do not stretch it.
    // Without one the passive row would move up under the abilities. The change is queued because
    // reading the present height needs the world.
    commands.entity(row).queue([height](engine::World& w, engine::Entity e) {
        engine::Node* node = w.get_mut<engine::Node>(e);
        if (node && node->height != Val::px(height)) node->height = Val::px(height);
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        engine::Node frame = sized(Val::px(s), Val::px(s));
        frame.position = engine::PositionType::Absolute;
        frame.left = Val::px(float(i % per_line) * (s + SLOT_GAP));
        frame.top = Val::px(float(i / per_line) * (s + SLOT_GAP));
        frame.border = engine::UiRect::all(Val::px(1));
        const TipFor tip = which == SlotRow::Abilities ? TipFor::ability(i) : TipFor::passive(i);
        const engine::Entity f = commands
                                     .spawn(frame, engine::BorderColor::all(bronze()), engine::Interaction::None, tip,
                                            engine::ChildOf{row})
                                     .id();
        // Two pixels smaller than the frame, which leaves room for the 1 px border on each side.
        // fill_icons later finds the node by its SpellIcon.
        commands.spawn(sized(Val::px(s - 2), Val::px(s - 2)), placeholder(), SpellIcon{entries[i].spell},
                       engine::ChildOf{f});
        // The index ties the sweep to the run's ability list, from which update_cooldown_sweeps
        // reads the timer. It holds only as long as the row is rebuilt whenever that list changes.
        if (which == SlotRow::Abilities) attach_sweep(commands.spawn(AbilitySweep{i}, full_cover(), engine::ChildOf{f}));
        // Anchored at the lower right corner, so a longer rank grows to the left and stays inside
        // the slot.
        engine::Node holder;
        holder.position = engine::PositionType::Absolute;
        holder.right = Val::px(2);
        holder.bottom = Val::px(0);
        const engine::Entity h = commands.spawn(holder, engine::ChildOf{f}).id();
        spawn_text(commands, h, {std::to_string(entries[i].rank), font, 12, WHITE});
    }
}

// The tooltip entity is the caller's and must exist already. The box starts hidden and without
// rows; the answered body is where spawn_tip_rows puts them.
engine::Entity spawn_tooltip(engine::Commands& commands, engine::Entity tooltip,
                             std::optional<engine::Handle<engine::Image>> background, float ui_scale,
                             const glue::backdrop::BackdropEdges* border) {
    using namespace layout_detail;
    engine::Node root;
    root.position = engine::PositionType::Absolute;
    root.max_width = Val::px(300);
    auto box = commands.entity(tooltip);
    box.insert(GameTooltip{})
        .insert(root)
        .insert(engine::GlobalZIndex{Z_TOOLTIP})
        .insert(engine::Visibility::Hidden)
        .insert(engine::FocusPolicy::Pass);
    // Either part missing is enough for the plain colour, so a box with a background but no border
    // has both the colour and the tiles.
    if (!background || !border) box.insert(engine::BackgroundColor{tooltip_fallback_colour()});
    if (background) {
        // The 5 px inset on each side keeps the tiles within the border. The node is absolute, so
        // it follows the box's size and does not affect it.
        engine::Node inset;
        inset.position = engine::PositionType::Absolute;
        inset.left = inset.right = inset.top = inset.bottom = Val::px(5);
        commands.spawn(inset, glue::backdrop::tiled_bg_node(*background, ui_scale, 16.0f, srgb(0.09f, 0.09f, 0.19f)),
                       engine::ChildOf{tooltip});
    }
    if (border) {
        // The rig covers the box (insets 0) and holds the eight pieces.
        glue::backdrop::backdrop_border(commands, tooltip, *border, 16.0f, WHITE);
    }
    // The body stays in the flow, so its rows and the 10 px padding give the box its size, up to
    // the 300 px limit above.
    engine::Node body;
    body.direction = engine::FlexDirection::Column;
    body.padding = engine::UiRect::all(Val::px(10));
    body.row_gap = Val::px(2);
    return commands.spawn(TipBody{}, body, engine::ChildOf{tooltip}).id();
}

void spawn_tip_rows(engine::Commands& commands, engine::Entity body, const std::vector<TipLine>& lines,
                    const std::string& font) {
    using namespace layout_detail;
    for (const TipLine& line : lines) {
        engine::Node row;
        // Pushes the two texts to opposite edges; a line with a left text alone stays at the left.
        // The gap keeps them at least 16 px apart when the row is tight.
        row.justify = engine::JustifyContent::SpaceBetween;
        row.column_gap = Val::px(16);
        const engine::Entity r = commands.spawn(row, engine::ChildOf{body}).id();
        // The left text may wrap while the right one may not, so a long line breaks on the left
        // and the right value stays whole.
        spawn_text(commands, r, {line.left, font, line.size, line.left_colour, engine::Justify::Left, true, {1.0f, 1.0f}});
        if (line.right)
            spawn_text(commands, r,
                       {*line.right, font, line.size, line.right_colour, engine::Justify::Right, false, {1.0f, 1.0f}});
    }
}

engine::SystemConfigs make_setup_hud() { return engine::system<&setup_hud>("skarrow::hud::setup_hud"); }
engine::SystemConfigs make_apply_ui_scale() { return engine::system<&apply_ui_scale>("skarrow::hud::apply_ui_scale"); }

}  // namespace quarnel_app::skarrow::hud
