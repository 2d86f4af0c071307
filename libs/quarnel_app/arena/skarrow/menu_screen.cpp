// The start menu's widget tree, built once under the menu root from the glue widgets and the
// character-creation art, and the refresh that keeps it matching the selection: lit and disabled
// buttons, hidden races, the classes a race can take, the faces of the chosen sex, the pick's name
// and the rung's goal.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/ecs/system.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/arena/skarrow/menu.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::skarrow::menu {

namespace screen_detail {

using engine::Val;
namespace widgets = glue::widgets;

inline const glm::vec4 kGold = widgets::kGlueGold;
inline const glm::vec4 kGrey = widgets::srgb(0.5f, 0.5f, 0.5f);
inline constexpr glm::vec4 kWhite{1.0f};
inline constexpr float kIcon = 48;
// The class grid: three icons a row, 4 px apart.
inline constexpr std::size_t kGridColumns = 3;
// Three 48 px icons and two gaps come to 3 * 48 + 2 * 4 = 152 px, the width `tower` writes out as
// a literal for the grid, so a change here or to the icon size has to be carried over there.
inline constexpr float kGridGap = 4;
// The zone list: a row every 36 px from 44 down. The frame ends 12 px below the last row, clear
// of its bottom border; at 642 px the seventeenth zone ran across that border.
inline constexpr float kZoneRowTop = 44;
inline constexpr float kZoneRowPitch = 36;
inline constexpr float kZoneRowHeight = 34;
// Derived from the map table so that the frame grows with it. With seventeen maps the last row
// starts at 44 + 36 * 16 = 620, ends at 654, and the frame closes at 666 px.
inline constexpr float kZoneFrameHeight =
    kZoneRowTop + kZoneRowPitch * float(std::tuple_size_v<decltype(data::MAPS)> - 1) + kZoneRowHeight + 12;

// An absolutely positioned node in pixels, relative to its parent. A side passed as none keeps the
// Node's default, which is how the columns and rows below leave their size to their content and
// how the zone frame is pinned by `right` instead of `left`.
engine::Node placed(std::optional<float> left, std::optional<float> top, std::optional<float> width,
                    std::optional<float> height) {
    engine::Node n;
    n.position = engine::PositionType::Absolute;
    if (left) n.left = Val::px(*left);
    if (top) n.top = Val::px(*top);
    if (width) n.width = Val::px(*width);
    if (height) n.height = Val::px(*height);
    return n;
}

// A full-width bar at `bottom` px from the root's bottom edge, its content centred.
engine::Node bar(float bottom) {
    engine::Node n;
    n.position = engine::PositionType::Absolute;
    n.left = Val::px(0);
    n.bottom = Val::px(bottom);
    n.width = Val::percent(100);
    n.justify = engine::JustifyContent::Center;
    n.align = engine::AlignItems::Center;
    return n;
}

// Stretches the picture over the node's whole box, so the node's size decides the scale and the
// proportions. `rect` picks a pixel region of the texture; none leaves the choice of region unset.
engine::Entity image(engine::Commands& commands, engine::Entity parent, engine::Node node, const engine::Handle<engine::Image>& img,
                     std::optional<engine::URect> rect = std::nullopt) {
    engine::ImageNode i;
    i.image = img;
    i.colour = kWhite;
    i.rect = rect;
    i.mode.kind = engine::ImageMode::Stretch;
    return commands.spawn(std::move(i), std::move(node), engine::ChildOf{parent}).id();
}

engine::Entity text(engine::Commands& commands, engine::Entity parent, engine::Node node, std::string_view s, glm::vec4 colour,
                    float size, const std::string& font) {
    return widgets::outlined_text(commands, parent, std::move(node), std::tuple<>(), widgets::GlueTextSpec{s, colour, size, false},
                                  font, 1.0f);
}

// The icon's pixel rectangle in an atlas of the given size, from fractions of it.
engine::URect fraction_rect(glm::vec2 size, float left, float right, float top, float bottom) {
    return glue::art::tc_rect(size.x, size.y, left, right, top, bottom);
}

// The race face's rectangle, two rows lower for the female faces.
std::optional<engine::URect> face_rect(glm::vec2 atlas, std::uint8_t race, bool female) {
    // The male faces fill atlas rows 0 and 1, so adding 2 for female stays within the four rows.
    // Race 5, female: cell (1, 1) becomes column 1, row 3, which is 0.25 to 0.5 across and 0.75 to
    // 1 down. An id without a cell gives none, and callers then leave the picture alone.
    const auto cell = race_cell(race);
    if (!cell) return std::nullopt;
    const float col = cell->first, row = float(cell->second) + (female ? 2.0f : 0.0f);
    return fraction_rect(atlas, col / 4, (col + 1) / 4, row / 4, (row + 1) / 4);
}

// A 48 × 48 icon button carrying its action, always with a Visibility the refresh can write.
widgets::IconButton icon(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art,
                         const std::string& font, MenuAction action, std::optional<widgets::IconFace> face,
                         std::string_view label) {
    const widgets::IconButton b = widgets::spawn_icon_button(commands, parent, font, std::move(face), label, art, 1.0f);
    // The action sits on the button's root, because `refresh_menu_ui` looks for MenuAction,
    // Interaction, Node and Visibility on one entity. Its query requires the Visibility, so a
    // button lacking one would be skipped entirely: never lit, hidden or reseated.
    commands.entity(b.root).insert(action).insert(engine::Visibility::Inherited);
    return b;
}

// Builds one faction's column of four race buttons. The faces start out male whatever the
// selection says; the refresh swaps the rectangles once a look is chosen. Without the races atlas
// the buttons are still made, with no face but with their label.
void race_column(engine::Commands& commands, engine::Entity tower, const glue::art::GlueArt& art, const std::string& font,
                 float left, std::array<std::uint8_t, 4> races) {
    engine::Node n = placed(left, 68, std::nullopt, std::nullopt);
    n.direction = engine::FlexDirection::Column;
    n.row_gap = Val::px(5);
    const engine::Entity column = commands.spawn(n, engine::ChildOf{tower}).id();
    for (const std::uint8_t race : races) {
        std::optional<widgets::IconFace> face;
        if (art.races)
            if (auto r = face_rect(art.races->size, race, false)) face = widgets::IconFace{art.races->image, *r};
        const auto b = icon(commands, column, art, font, MenuAction::race(race), std::move(face), race_name(race));
        // The marker goes on the face entity rather than the button root, since the refresh needs
        // RaceFace and the ImageNode together to change the picture's rectangle.
        commands.entity(b.face).insert(RaceFace{race});
    }
}

// Where the class icon at `slot` of the laid-out icons sits in the grid.
engine::Node grid_slot(std::size_t slot) {
    // Slots run left to right, then down, 52 px apart. Slot 4 is column 1, row 1, so it sits at
    // left 52, top 52. The slot counts only icons that are laid out and so can differ from the
    // class's table index.
    const float step = kIcon + kGridGap;
    return placed(float(slot % kGridColumns) * step, float(slot / kGridColumns) * step, kIcon, kIcon);
}

// An index past the table gives the last rung instead of reading out of bounds. The table must not
// be empty, or the subtraction would wrap around.
const data::DifficultyDef& rung_row(std::size_t difficulty) {
    return data::DIFFICULTIES[std::min(difficulty, data::DIFFICULTIES.size() - 1)];
}

glm::vec4 class_colour(const data::ClassDef& row) {
    // The table packs the colour as 0xRRGGBB. A value of 0xFF8000 gives 1.0, about 0.502 and 0.0;
    // bits above the lowest 24 are ignored.
    return widgets::srgb(float((row.colour >> 16) & 0xFF) / 255.0f, float((row.colour >> 8) & 0xFF) / 255.0f,
                         float(row.colour & 0xFF) / 255.0f);
}

// Replaces the text's string, keeping its colour unless one is given; writes only on a change.
void write_text(engine::Mut<engine::Text>& t, std::string_view s, std::optional<glm::vec4> colour = std::nullopt) {
    // The current colour is read from the first span, with white for a text that has no spans yet.
    // Passing no colour therefore changes the words only.
    const glm::vec4 c = colour.value_or(t->spans.empty() ? kWhite : t->spans.front().colour);
    t.set_if_neq(engine::Text::plain(std::string(s), c));
}

// False for an empty list, so a class with no looks counts as closed to every race once a look is
// chosen.
bool has_race(std::span<const Look> looks, std::uint8_t race) {
    return std::any_of(looks.begin(), looks.end(), [&](const Look& l) { return l.race == race; });
}

}  // namespace screen_detail

std::string_view race_name(std::uint8_t race) {
    static constexpr std::array<std::string_view, 8> kNames = {"Human", "Orc",    "Dwarf", "Night Elf",
                                                               "Undead", "Tauren", "Gnome", "Troll"};
    // The guard has to come before the lookup: ids start at 1 and the table at 0, so race 0 would
    // index before the first entry.
    if (race < 1 || race > 8) return "?";
    return kNames[race - 1];
}

std::optional<std::pair<std::uint8_t, std::uint8_t>> race_cell(std::uint8_t race) {
    // Entry k belongs to race id k + 1, as (column, row). No row here exceeds 1, because
    // `face_rect` reaches the female faces by adding 2; a larger row would run off the atlas.
    static constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 8> kCells = {
        {{0, 0}, {3, 1}, {1, 0}, {3, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}}};
    if (race < 1 || race > 8) return std::nullopt;
    return kCells[race - 1];
}

std::optional<std::array<float, 4>> class_cell(std::uint8_t class_id) {
    // The order left, right, top, bottom is the one `fraction_rect` takes. Ids without a case,
    // such as 6 and 10, give none, and their button is built without a picture. The inner column
    // edges are not exact quarters: on a 256 px wide atlas they would fall at 127, 190 and 253 px.
    switch (class_id) {
        case 1: return std::array{0.0f, 0.25f, 0.0f, 0.25f};
        case 2: return std::array{0.0f, 0.25f, 0.5f, 0.75f};
        case 3: return std::array{0.0f, 0.25f, 0.25f, 0.5f};
        case 4: return std::array{0.49609375f, 0.7421875f, 0.0f, 0.25f};
        case 5: return std::array{0.49609375f, 0.7421875f, 0.25f, 0.5f};
        case 7: return std::array{0.25f, 0.49609375f, 0.25f, 0.5f};
        case 8: return std::array{0.25f, 0.49609375f, 0.0f, 0.25f};
        case 9: return std::array{0.7421875f, 0.98828125f, 0.25f, 0.5f};
        case 11: return std::array{0.7421875f, 0.98828125f, 0.0f, 0.25f};
        default: return std::nullopt;
    }
}

namespace screen_detail {

// The lowest and highest level of the zone's foes; 1 and 1 for an empty roster.
std::pair<std::uint32_t, std::uint32_t> zone_levels(std::size_t zone) {
    const auto& foes = data::roster(zone).foes;
    // For an empty roster `minmax_element` would return the end iterator twice, and reading a
    // level through it would be undefined. The early return also makes such a zone sort among the
    // level 1 zones.
    if (foes.empty()) return {1, 1};
    const auto [lo, hi] = std::minmax_element(foes.begin(), foes.end(),
                                              [](const data::EnemyDef& a, const data::EnemyDef& b) { return a.level < b.level; });
    return {lo->level, hi->level};
}

}  // namespace screen_detail

std::array<std::size_t, 17> zone_order() {
    // The result maps a row's position to an index into MAPS, so callers must put the stored
    // value, not the position, into their actions. The fixed length has to agree with the map
    // table: the sort reads MAPS at every index from 0 to 16, and a further map would get no row.
    std::array<std::size_t, 17> order{};
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
        // Only the lowest foe level decides the order; the highest is shown but not compared. Two
        // zones that both start at level 12 go by name, and equal names keep their table order
        // because the sort is stable.
        const auto la = screen_detail::zone_levels(a).first, lb = screen_detail::zone_levels(b).first;
        if (la != lb) return la < lb;
        // string_view compares as unsigned bytes, a prefix first.
        return data::MAPS[a].name < data::MAPS[b].name;
    });
    return order;
}

std::string zone_detail(std::size_t zone) {
    const auto [lo, hi] = screen_detail::zone_levels(zone);
    std::string out = fmt::format("Level {}", lo);
    // A zone whose foes share one level shows a single number: 12 and 18 give "Level 12-18", while
    // 12 and 12 give "Level 12".
    if (hi != lo) out += fmt::format("-{}", hi);
    out += "  ";
    out += data::MAPS[std::min(zone, data::MAPS.size() - 1)].region;
    return out;
}

// Fills the left-hand panel from top to bottom: background, border, banners, race columns, sexes,
// class grid and Randomize. Each texture is optional; a missing one drops its picture while the
// buttons and their actions are still created, so the menu stays usable without art.
void tower(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art, const std::string& font) {
    using namespace screen_detail;
    if (art.tower_bg) image(commands, parent, placed(-3, 0, 218, 596), *art.tower_bg);
    if (art.tower_border) {
        // One border texture is drawn as two pieces that meet at y = 236 and together cover 236 +
        // 360 = 596 px, the background's height. The lower rectangle starts above the texture, at
        // -0.40625 of its height, so it spans 1.40625 heights. Over 360 px that is 256 px per
        // texture height, matching the horizontal scale of 224 / 0.875 = 256.
        const glm::vec2 s = art.tower_border->size;
        image(commands, parent, placed(-9, 0, 224, 236), art.tower_border->image,
              engine::URect{{0.0f, 0.0f}, {0.875f * s.x, 0.9375f * s.y}});
        image(commands, parent, placed(-9, 236, 224, 360), art.tower_border->image,
              engine::URect{{0.0f, -0.40625f * s.y}, {0.875f * s.x, s.y}});
    }
    if (art.banners) image(commands, parent, placed(-27, 60, 256, 259), *art.banners);
    text(commands, parent, placed(-9, 40, 120, 17), "Alliance", kGold, 15, font);
    text(commands, parent, placed(91, 40, 120, 17), "Horde", kGold, 15, font);
    // The numbers are race ids as `race_name` knows them: Human, Dwarf, Night Elf and Gnome under
    // the first heading, Orc, Undead, Tauren and Troll under the second.
    race_column(commands, parent, art, font, 33, {1, 3, 4, 7});
    race_column(commands, parent, art, font, 127, {2, 5, 6, 8});

    engine::Node sexes = placed(53, 303, std::nullopt, std::nullopt);
    sexes.direction = engine::FlexDirection::Row;
    sexes.column_gap = Val::px(5);
    const engine::Entity sex_row = commands.spawn(sexes, engine::ChildOf{parent}).id();
    // Sex 0 is male and takes the left half of the gender texture, 1 is female and takes the right
    // half. The refresh compares these same bytes with the chosen look's sex.
    for (const std::uint8_t sex : {std::uint8_t(0), std::uint8_t(1)}) {
        std::optional<widgets::IconFace> face;
        if (art.gender) {
            const glm::vec2 g = art.gender->size;
            const float half = g.x / 2;
            face = widgets::IconFace{art.gender->image, engine::URect{{sex ? half : 0.0f, 0.0f}, {sex ? g.x : half, g.y}}};
        }
        icon(commands, sex_row, art, font, MenuAction::sex(sex), std::move(face), sex ? "Female" : "Male");
    }

    // The engine's layout does not wrap rows, so the grid seats its laid-out icons itself
    // (refresh_menu_ui): slot k at column k mod 3, row k / 3, as wrapping rows would.
    const engine::Entity grid = commands.spawn(placed(27, 368, 152, 3 * kIcon + 2 * kGridGap), engine::ChildOf{parent}).id();
    // The action carries the table index `n`, while the icon is looked up by `class_id`; the two
    // numberings are not interchangeable. The grid is three rows high, which gives room for nine
    // icons.
    for (std::size_t n = 0; n < data::CLASSES.size(); ++n) {
        const data::ClassDef& row = data::CLASSES[n];
        std::optional<widgets::IconFace> face;
        if (art.classes)
            if (auto c = class_cell(row.class_id))
                face = widgets::IconFace{art.classes->image, fraction_rect(art.classes->size, (*c)[0], (*c)[1], (*c)[2], (*c)[3])};
        const auto b = icon(commands, grid, art, font, MenuAction::class_(n), std::move(face), row.name);
        // The starting seat equals the table index, which is also what the refresh computes while
        // no look is chosen and nothing is filtered out. The icons therefore do not jump on the
        // first refresh.
        commands.entity(b.root).insert(grid_slot(n));
    }

    engine::Node randomize = placed(30, 544, std::nullopt, std::nullopt);
    const engine::Entity random_row = commands.spawn(randomize, engine::ChildOf{parent}).id();
    const engine::Entity r =
        widgets::glue_button(commands, random_row, art, font, MenuAction::randomize(), "Randomize", 146, 30, 1, 1.0f);
    // Inserted here because the refresh only visits buttons that carry a Visibility.
    commands.entity(r).insert(engine::Visibility::Inherited);
}

void zone_frame(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art, const std::string& font) {
    using namespace screen_detail;
    // Both textures are needed for the textured frame. If either is missing, a plain dark,
    // slightly transparent fill covers the whole frame instead, so the list keeps a backdrop.
    if (art.tooltip_bg && art.glue_tooltip_edges) {
        // Tiles at a quarter of the texture's size.
        commands.spawn(glue::backdrop::tiled_bg_node(*art.tooltip_bg, 1, 16, kWhite), widgets::inset_px(10, 5, 4, 9),
                       engine::ChildOf{parent});
        glue::backdrop::backdrop_border(commands, parent, *art.glue_tooltip_edges, 16, kWhite);
    } else {
        commands.spawn(widgets::inset_px(0, 0, 0, 0), engine::BackgroundColor{widgets::srgb(0.09f, 0.09f, 0.09f, 0.85f)},
                       engine::ChildOf{parent});
    }
    engine::Node header = placed(0, 12, std::nullopt, std::nullopt);
    header.width = Val::percent(100);
    // The outlined text is as wide as its line: the header centres it, or it would sit on the
    // frame's left border.
    header.justify = engine::JustifyContent::Center;
    widgets::outlined_text_centered(commands, parent, header, std::tuple<>(),
                                    widgets::GlueTextSpec{"Choose a Zone", kGrey, 18, false}, font, 1.0f);

    const auto order = zone_order();
    // `i` decides where the row sits, `zone` what it selects and shows. Mixing the two up would
    // make a row pick a different zone from the one it names.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t zone = order[i];
        const engine::Entity row =
            commands
                .spawn(MenuAction::zone(zone), engine::Button{}, engine::Interaction::None, widgets::LockHighlight{false},
                       placed(24, kZoneRowTop + kZoneRowPitch * float(i), 228, kZoneRowHeight), engine::Visibility::Inherited,
                       engine::ChildOf{parent})
                .id();
        // The highlight reaches past its 228 × 34 row: 20 px to the left and 6 px above and below.
        // It starts hidden, and as it carries Hilight and not HoverLabel, the label loop in the
        // refresh leaves it alone.
        if (art.select_hilight)
            commands.spawn(widgets::Hilight{}, engine::MaterialNode<glue::add_material::AddUiMaterial>{*art.select_hilight},
                           placed(-20, -6, 248, 46), engine::Visibility::Hidden, engine::ChildOf{row});
        // The two lines fit the 34 px row: the name takes 2 to 18 and the detail 19 to 33.
        text(commands, row, placed(0, 2, 228, 16), data::MAPS[zone].name, kGold, 15, font);
        text(commands, row, placed(0, 19, 228, 14), zone_detail(zone), kWhite, 12, font);
    }
}

void difficulty_row(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art, const std::string& font) {
    using namespace screen_detail;
    // Starts empty and is found again through its RungBlurb marker when the refresh writes the
    // goal. It is spawned before the buttons so that it stands above them in the parent's column.
    widgets::outlined_text(commands, parent, engine::Node{}, std::tuple<>(), widgets::GlueTextSpec{"", kGrey, 11, false}, font,
                           1.0f, RungBlurb{});
    engine::Node buttons;
    buttons.direction = engine::FlexDirection::Row;
    buttons.justify = engine::JustifyContent::Center;
    buttons.column_gap = Val::px(6);
    const engine::Entity row = commands.spawn(buttons, engine::ChildOf{parent}).id();
    for (std::size_t d = 0; d < data::DIFFICULTIES.size(); ++d) {
        const engine::Entity b =
            widgets::glue_button(commands, row, art, font, MenuAction::rung(d), data::DIFFICULTIES[d].name, 110, 22, 1, 1.0f);
        // The refresh lights the chosen rung through this LockHighlight. The component is optional
        // in its query, so a button without one is simply passed over.
        commands.entity(b).insert(widgets::LockHighlight{false}).insert(engine::Visibility::Inherited);
    }
}

// Lays out the root: the tower at the left, the zone list at the right, and three bars stacked
// from the bottom edge at 2, 40 and 100 px for the rungs, Enter World and the pick's name. The
// parts only create entities; nothing here depends on the selection.
void the_screen(engine::Commands& commands, engine::Entity root, const glue::art::GlueArt& art, const std::string& font) {
    using namespace screen_detail;
    tower(commands, commands.spawn(placed(28, 74, 206, 590), engine::ChildOf{root}).id(), art, font);
    if (art.logo) image(commands, root, placed(3, 7, 256, 128), *art.logo);
    engine::Node zones = placed(std::nullopt, 15, 260, kZoneFrameHeight);
    // With `left` unset, this keeps the list 5 px from the right edge at any window width.
    zones.right = Val::px(5);
    zone_frame(commands, commands.spawn(zones, engine::ChildOf{root}).id(), art, font);

    const engine::Entity pick = commands.spawn(bar(100), engine::ChildOf{root}).id();
    // Empty until the refresh finds the PickName marker and a complete pick to write.
    widgets::outlined_text(commands, pick, engine::Node{}, std::tuple<>(), widgets::GlueTextSpec{"", kGold, 22, false}, font,
                           1.0f, PickName{});

    const engine::Entity start = commands.spawn(bar(40), engine::ChildOf{root}).id();
    const engine::Entity enter =
        widgets::glue_button(commands, start, art, font, MenuAction::start(), "Enter World", 200, 60, 0, 1.0f);
    commands.entity(enter).insert(engine::Visibility::Inherited);

    engine::Node rungs = bar(2);
    // In a column `align` centres across and `justify` along the height, so the values set by
    // `bar` still keep the goal line and the buttons in the middle.
    rungs.direction = engine::FlexDirection::Column;
    difficulty_row(commands, commands.spawn(rungs, engine::ChildOf{root}).id(), art, font);
}

void build_menu(engine::Commands commands,
                engine::Query<engine::Entity, engine::With<hud::MenuRoot>, engine::Without<MenuBuilt>> roots,
                engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets,
                engine::Option<engine::ResMut<glue::art::GlueArt>> art,
                engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images,
                engine::Option<engine::ResMut<engine::Assets<glue::add_material::AddUiMaterial>>> overlays,
                engine::Option<engine::Res<hud::HudFont>> font) {
    // Any missing piece means leaving without a trace: the root stays unmarked, so a later run
    // tries again. The count check also makes the unpacking of `single` on the next line valid.
    if (roots.count() != 1 || !assets || !art || !images || !overlays || !font) return;
    const auto [root] = *roots.single();
    glue::art::GlueArt& glue_art = (*art).edit();
    // Has to come before the tree is built, because the builders read the art's optional textures
    // once and leave out whatever is absent; nothing adds a picture to a finished tree.
    glue_art.ensure_loaded((*assets).edit(), (*images).edit(), (*overlays).edit());
    // The marker takes this root out of the query, which prevents a second set of children under
    // it. It belongs to the entity, so a newly spawned root would get a tree of its own.
    commands.entity(root).insert(MenuBuilt{});
    the_screen(commands, root, glue_art, (*font)->font);
}

// Recomputes the state of every button and text from the selection on each run and writes only
// what differs. Only the table of looks is cached. The widget updates are deliberately outside the
// revision check, so a tree built after the last change of the pick is still brought into line.
void refresh_menu_ui(engine::Res<Selection> selection, engine::Option<engine::Res<entities::Creatures>> creatures,
                     engine::Option<engine::Res<glue::art::GlueArt>> art, MenuButtons buttons, MenuTexts texts,
                     engine::Local<RefreshMemory> memory) {
    using namespace screen_detail;
    using Kind = MenuAction::Kind;
    const Selection& s = *selection;
    const bool have_creatures = bool(creatures);
    // The remembered revision starts as none, which equals no number, so the first run always
    // fills the cache. The catalog's arrival or departure is tracked separately because it need
    // not change the revision. Without a catalog the table is empty, which the code below reads as
    // "nothing known, hide nothing".
    if (memory->revision != s.revision || memory->had_creatures != have_creatures) {
        memory->looks = have_creatures ? all_looks((*creatures)->catalog) : AllLooks{};
        memory->revision = s.revision;
        memory->had_creatures = have_creatures;
    }
    const AllLooks& looks = memory->looks;
    const data::ClassDef* row = s.class_ ? &data::CLASSES.at(*s.class_) : nullptr;
    const Look* look = chosen_look(s);
    const bool races_art = art && (*art)->races;

    // With no look chosen the faces keep the sex they last showed.
    if (look && races_art) {
        const glm::vec2 atlas = (*art)->races->size;
        for (auto [face, img] : texts.faces)
            if (auto r = face_rect(atlas, face.race, look->sex == 1); r && img->rect != r) img.edit().rect = r;
    }
    for (auto [t] : texts.pick) {
        // The name needs both class and look, for example "Dwarf" and the class row's name joined
        // by a space; otherwise the line is blanked.
        const std::string name = row && look ? fmt::format("{} {}", race_name(look->race), row->name) : std::string();
        write_text(t, name, row ? class_colour(*row) : kGold);
    }
    for (auto [t] : texts.blurb) write_text(t, rung_row(s.difficulty).goal, kGrey);

    // Slots of the class icons still laid out, in table order.
    std::array<std::optional<std::size_t>, data::CLASSES.size()> slot{};
    // A class drops out only when a look is chosen, its own looks are known and none has that
    // race. The rest close ranks: if the second and fourth of five classes drop out, the slots are
    // 0, none, 1, none, 2. Without a look or a catalog, each class keeps its table index as its
    // slot.
    std::size_t laid_out = 0;
    for (std::size_t n = 0; n < data::CLASSES.size(); ++n)
        if (!(look && n < looks.size() && !has_race(looks[n], look->race))) slot[n] = laid_out++;

    for (auto [action, interaction, children, lock, disabled, node, visibility] : buttons.buttons) {
        bool selected = false;
        switch (action.kind) {
            // Race and sex come from the chosen look, so neither is lit while the pick is
            // incomplete. The class comes from the selection itself and can be lit before a look
            // exists; an unset class equals no index.
            case Kind::Race: selected = look && look->race == action.payload; break;
            case Kind::Sex: selected = look && look->sex == action.payload; break;
            case Kind::Class: selected = s.class_ == action.index; break;
            case Kind::Zone: selected = s.map == action.index; break;
            case Kind::Rung: selected = s.difficulty == action.index; break;
            case Kind::Randomize:
            case Kind::Start: break;
        }
        if (lock && (*lock)->v != selected) lock->edit().v = selected;
        // Enter World alone is ever greyed, and only until there is a look.
        const bool greyed = action.kind == Kind::Start && !look;
        if (disabled && (*disabled)->v != greyed) disabled->edit().v = greyed;
        if (action.kind == Kind::Race) {
            // A race is hidden when looks are known and no class offers it. This goes through
            // Visibility and leaves the Node as it is, unlike the classes below, which leave the
            // layout through Display::None so that the others can move up.
            const bool offered = looks.empty() || std::any_of(looks.begin(), looks.end(), [&](const std::vector<Look>& l) {
                                     return has_race(l, action.payload);
                                 });
            visibility.set_if_neq(offered ? engine::Visibility::Inherited : engine::Visibility::Hidden);
        }
        if (action.kind == Kind::Class && action.index < slot.size()) {
            // Starts from a copy of the current node so that only the display and the seat change
            // and the icon keeps its size. A class leaving the layout keeps its old seat values,
            // which are overwritten when it returns.
            engine::Node want = node.get();
            if (const auto at = slot[action.index]) {
                const engine::Node seat = grid_slot(*at);
                want.display = engine::Display::Flex;
                want.left = seat.left;
                want.top = seat.top;
            } else {
                want.display = engine::Display::None;
            }
            node.set_if_neq(want);
        }
        if (children) {
            // A label shows on the selected button, on one being hovered or pressed, and on all of
            // them when the races atlas is missing, since buttons without faces could not be told
            // apart. Children without HoverLabel give no result from `labels.get` and are skipped.
            // That query excludes MenuAction, which keeps its Visibility writes apart from those
            // of the button query.
            const bool shown = selected || interaction != engine::Interaction::None || !races_art;
            for (const engine::Entity child : *children)
                if (auto label = buttons.labels.get(child))
                    std::get<0>(*label).set_if_neq(shown ? engine::Visibility::Inherited : engine::Visibility::Hidden);
        }
    }
}

engine::SystemConfigs make_build_menu() { return engine::system<&build_menu>("skarrow::menu::build_menu"); }
engine::SystemConfigs make_refresh_menu_ui() { return engine::system<&refresh_menu_ui>("skarrow::menu::refresh_menu_ui"); }

}  // namespace quarnel_app::skarrow::menu
