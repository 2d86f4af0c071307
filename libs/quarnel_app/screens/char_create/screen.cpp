/*
 * Builds, rebuilds and removes the widget tree of the character-creation screen. Entering resets
 * the selection, loads the art if it can, and calls spawn_screen, which lays out a root, a drag
 * layer and a canvas holding the panels. Positions are written in unscaled units and multiplied by
 * one scale `s`, which the root remembers; when the window's scale no longer equals it,
 * rescale_screen throws the tree away and builds another. Nothing here reacts to clicks or fills
 * in changing content: widgets carry action and marker components for that. Missing textures,
 * strings or portraits lead to left-out pieces or plain substitutes, not to a failed build.
 */
#include "quarnel_app/screens/char_create/screen.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>

#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/char_create/input.hpp"
#include "quarnel_app/screens/char_create/panels.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue/edit_field.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::char_create {

namespace {

using engine::Entity;
using engine::Node;
using engine::Val;
namespace widgets = glue::widgets;
namespace art = glue::art;
namespace booth = portrait::glue_booth;

// Above the world's interface and the loading cover, below the glue dialog.
constexpr int32_t kCreateZ = 1100;

const glm::vec4 kCreateBackground = widgets::srgb(0.05f, 0.06f, 0.08f);
// Shared by the name field's text and the status line below it.
const glm::vec4 kNameGrey = widgets::srgb(0.5f, 0.5f, 0.5f);
const glm::vec4 kFieldBlue = widgets::srgb(0.09f, 0.09f, 0.19f);

// An icon button's face or label without a marker.
const std::optional<std::tuple<>> kNoMarker;

// The race buttons of the two faction columns, top to bottom.
constexpr std::array<uint8_t, 4> kAllianceRaces = {1, 3, 4, 7};
// These ids must agree with race_label: here Orc, Undead, Tauren, Troll, and in the column above
// Human, Dwarf, Night Elf, Gnome.
constexpr std::array<uint8_t, 4> kHordeRaces = {2, 5, 6, 8};

// Ids start at 1, so the index is one less: 4 reads kNames[3], "Night Elf". 0 and anything above 8
// give "?".
std::string_view race_label(uint8_t race) {
    static constexpr std::array<std::string_view, 8> kNames = {"Human",  "Orc",    "Dwarf", "Night Elf",
                                                               "Undead", "Tauren", "Gnome", "Troll"};
    return race >= 1 && race <= kNames.size() ? kNames[race - 1] : "?";
}

// Takes unscaled units and does the scaling itself, so callers must not multiply by s first: a
// left of 28 at scale 1.5 lands at 42 pixels.
Node placed(float left, float top, float s) {
    Node n = widgets::absolute_node();
    n.left = Val::px(left * s);
    n.top = Val::px(top * s);
    return n;
}
Node placed(float left, float top, float width, float height, float s) {
    Node n = placed(left, top, s);
    n.width = Val::px(width * s);
    n.height = Val::px(height * s);
    return n;
}

// Returns the new entity so that callers can hang further children on it.
Entity under(engine::Commands& commands, Entity parent, Node node) {
    return commands.spawn(std::move(node), engine::ChildOf{parent}).id();
}

// An image of the tower, left out when its texture did not load.
void tower_image(engine::Commands& commands, Entity tower, const art::Image& image, Node node) {
    if (image) commands.spawn(widgets::white_image(*image), std::move(node), engine::ChildOf{tower});
}
// A region (u0, v0)-(u1, v1) of a sized texture, left out when it did not load.
void tower_region(engine::Commands& commands, Entity tower, const art::Sized& image, Node node, float u0, float v0,
                  float u1, float v1) {
    if (!image) return;
    engine::ImageNode face = widgets::white_image(image->image);
    // Mind the argument order: tc_rect takes both u values and then both v values, while this
    // function takes two corner points.
    face.rect = art::tc_rect(image->size.x, image->size.y, u0, u1, v0, v1);
    commands.spawn(face, std::move(node), engine::ChildOf{tower});
}

// The text is centred in a box 120 units wide. The two boxes, starting at -9 and 91, overlap by 20
// units, with their centres at 51 and 151.
void faction_header(engine::Commands& commands, Entity tower, float left, std::string text, const std::string& font,
                    float s) {
    Node n = placed(left, 40, 120, 17, s);
    n.justify = engine::JustifyContent::Center;
    widgets::outlined_text_centered(commands, tower, n, std::tuple<>(),
                                    widgets::GlueTextSpec{text, widgets::kGlueGold, 15, false}, font, s);
}

// The buttons get no fixed face at build time; the DynIcon marker records the race whose icon
// belongs there.
void race_column(engine::Commands& commands, Entity tower, float left, const std::array<uint8_t, 4>& races,
                 const art::GlueArt& art, const std::string& font, float s) {
    Node n = placed(left, 68, s);
    n.direction = engine::FlexDirection::Column;
    n.row_gap = Val::px(5 * s);
    const Entity column = under(commands, tower, n);
    for (const uint8_t race : races)
        widgets::icon_button(commands, column, font, CreateAction{CreateAction::Race, race},
                             std::optional(DynIcon{DynIcon::Race, race}), std::nullopt,
                             kNoMarker, race_label(race), art, s);
}

void gender_row(engine::Commands& commands, Entity tower, const art::GlueArt& art, const std::string& font, float s,
                const glue_strings::GlueStrings& strings) {
    Node n = placed(53, 303, s);
    n.column_gap = Val::px(5 * s);
    const Entity row = under(commands, tower, n);
    // Both genders share one texture: the left half (u 0 to 0.5) is male, the right half female.
    // The faces do not depend on the selection, so the buttons carry no marker. Without the
    // texture the button is built with no face.
    const auto face = [&](float u0, float u1) -> std::optional<widgets::IconFace> {
        if (!art.gender) return std::nullopt;
        return widgets::IconFace{art.gender->image, art::tc_rect(art.gender->size.x, art.gender->size.y, u0, u1, 0, 1)};
    };
    widgets::icon_button(commands, row, font, CreateAction{CreateAction::Gender, 0}, kNoMarker,
                         face(0, 0.5f), kNoMarker, strings.text("MALE", "Male"), art, s);
    widgets::icon_button(commands, row, font, CreateAction{CreateAction::Gender, 1}, kNoMarker,
                         face(0.5f, 1), kNoMarker, strings.text("FEMALE", "Female"), art, s);
}

// Eight slot buttons, three to a line. The slots past the race's class list are hidden by the
// refresh, always from the end, so fixed lines of three lay out as a wrapping row would.
void class_grid(engine::Commands& commands, Entity tower, const art::GlueArt& art, const std::string& font, float s) {
    // With these numbers the lines hold slots 0-2, 3-5 and 6-7.
    constexpr uint8_t kSlots = 8, kPerLine = 3;
    Node n = placed(27, 369, s);
    n.width = Val::px(152 * s);
    n.direction = engine::FlexDirection::Column;
    const Entity grid = under(commands, tower, n);
    Entity line = Entity::PLACEHOLDER;
    for (uint8_t slot = 0; slot < kSlots; ++slot) {
        // True at slot 0, so `line` is a real entity before the first button is attached to it.
        if (slot % kPerLine == 0) {
            Node l;
            l.column_gap = Val::px(4 * s);
            line = under(commands, grid, l);
        }
        // The action and both markers hold the slot's position and not a class id, so the same
        // buttons serve whichever race is selected.
        widgets::icon_button(commands, line, font, CreateAction{CreateAction::Class, slot},
                             std::optional(DynIcon{DynIcon::ClassSlot, slot}), std::nullopt,
                             std::optional(DynText{DynText::ClassSlot, slot}), "", art, s);
    }
}

// The rows flow down the column by their own height, so another dial needs no new coordinates but
// does push the column's end towards Randomize.
void dial_column(engine::Commands& commands, Entity tower, const art::GlueArt& art, const std::string& font, float s) {
    Node n = placed(4, 480, s);
    n.width = Val::px(198 * s);
    n.direction = engine::FlexDirection::Column;
    const Entity column = under(commands, tower, n);
    for (uint8_t dial = 0; dial < kDialCount; ++dial) dial_row(commands, column, art, font, dial, s);
}

void logo(engine::Commands& commands, Entity canvas, const art::GlueArt& art, float s) {
    if (art.logo) commands.spawn(widgets::white_image(*art.logo), placed(3, 7, 256, 128, s), engine::ChildOf{canvas});
}

void rotate_button(engine::Commands& commands, Entity row, const art::GlueArt& art, const std::string& font, bool left,
                   float s) {
    Node n = widgets::sized_node(50 * s, 50 * s);
    // The buttons are 50 units wide, so the second one starts 31 units after the first.
    n.margin.left = Val::px((left ? 0 : -19) * s);  // the second overlaps the first
    n.justify = engine::JustifyContent::Center;
    n.align = engine::AlignItems::Center;
    const CreateAction action{left ? CreateAction::RotateLeft : CreateAction::RotateRight};
    const Entity button =
        commands.spawn(n, action, engine::Button{}, engine::Interaction::None, engine::ChildOf{row}).id();
    // Without the texture the button keeps its action and gets a plain background with an arrow
    // character. The early return skips the pressed face and the highlight, which belong to the
    // textured version.
    if (!art.rotate_up) {
        commands.entity(button).insert(engine::BackgroundColor{widgets::kFallbackFace});
        commands.spawn(engine::Text::plain(left ? "<" : ">", widgets::kGlueGold), widgets::glue_font(font, 16, s),
                       engine::TextLayout{engine::Justify::Center, false}, Node{}, engine::ChildOf{button});
        return;
    }
    engine::ImageNode face = widgets::white_image(*art.rotate_up);
    face.flip_x = left;  // one texture for both: the left button mirrors it
    commands.entity(button).insert(face);
    // Added only when both faces exist; with just the upper one the button keeps a single face.
    if (art.rotate_down) commands.entity(button).insert(widgets::ArtSwap{*art.rotate_up, *art.rotate_down});
    // A 30-unit square inset by 10 sits centred on the 50-unit button. It is spawned hidden and
    // tagged Hilight so that it can be found and shown later.
    if (art.mouse_hilight)
        commands.spawn(engine::MaterialNode<glue::add_material::AddUiMaterial>{*art.mouse_hilight},
                       placed(10, 10, 30, 30, s), widgets::Hilight{}, engine::Visibility::Hidden,
                       engine::ChildOf{button});
}

void accept_and_back(engine::Commands& commands, Entity canvas, const art::GlueArt& art, const std::string& font,
                     float s, const glue_strings::GlueStrings& strings) {
    // Anchored by right and bottom, so the pair keeps to that corner whatever the window's width.
    Node n = widgets::absolute_node();
    n.right = Val::px(50 * s);
    n.bottom = Val::px(20 * s);
    n.direction = engine::FlexDirection::Column;
    n.row_gap = Val::px(5 * s);
    n.align = engine::AlignItems::Center;
    const Entity column = under(commands, canvas, n);
    widgets::glue_button(commands, column, art, font, CreateAction{CreateAction::Accept},
                         strings.text("CHARACTER_CREATE_ACCEPT", "Accept"), 160, 35, 0, s);
    widgets::glue_button(commands, column, art, font, CreateAction{CreateAction::Back}, strings.text("BACK", "Back"),
                         120, 30, 1, s);
}

// Recursive, because the whole screen hangs below the root; removing the root alone would not take
// the widgets with it.
void despawn_roots(engine::Commands& commands, Entity root) {
    auto tree = commands.entity(root);
    engine::despawn_recursive(tree);
}

// The empty set is static so that the returned reference stays valid. Its images are unset, so the
// builders take their no-texture paths and need no null check.
const art::GlueArt& art_or_none(const art::GlueArt* art) {
    static const art::GlueArt kNoArt;
    return art ? *art : kNoArt;
}

}  // namespace

// The count is tested before single() is dereferenced. None or several both give null, which
// create_scale accepts.
const engine::platform::Window* sole_primary(glue::PrimaryWindows& windows) {
    return windows.count() == 1 ? &std::get<0>(*windows.single()) : nullptr;
}

// Uses the dialog's own scale function, so the screen and the glue dialogs stay the same size
// relative to the window.
float create_scale(const engine::platform::Window* primary) { return glue::dialog::dialog_scale(primary); }

void left_tower(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art,
                const std::string& font, float s, const glue_strings::GlueStrings& strings) {
    // The node is 206 by 600 units, but the backing and frame reach beyond it on purpose, with
    // negative offsets and heights up to 686. The children's coordinates count from this node's
    // corner, not from the canvas.
    const Entity tower = under(commands, parent, placed(28, 74, 206, 600, s));
    tower_image(commands, tower, art.tower_bg, placed(-3, 0, 218, 680, s));
    // The frame is one texture cut three ways: the top and middle share its upper part.
    tower_region(commands, tower, art.tower_border, placed(-9, 0, 224, 236, s), 0, 0, 0.875f, 0.9375f);
    // The three pieces must meet without a gap: 0 + 236 = 236, 236 + 240 = 476, and 476 + 210 ends
    // at 686. This one shows the same region as the top piece, stretched by 4 units.
    tower_region(commands, tower, art.tower_border, placed(-9, 236, 224, 240, s), 0, 0, 0.875f, 0.9375f);
    tower_region(commands, tower, art.tower_border, placed(-9, 476, 224, 210, s), 0, 0.1796875f, 0.875f, 1);
    tower_image(commands, tower, art.banners, placed(-27, 60, 256, 259, s));
    faction_header(commands, tower, -9, strings.text("ALLIANCE", "Alliance"), font, s);
    faction_header(commands, tower, 91, strings.text("HORDE", "Horde"), font, s);
    race_column(commands, tower, 33, kAllianceRaces, art, font, s);
    race_column(commands, tower, 127, kHordeRaces, art, font, s);
    gender_row(commands, tower, art, font, s, strings);
    class_grid(commands, tower, art, font, s);
    dial_column(commands, tower, art, font, s);
    // Lies below the node's 600 units but still inside the frame: 645 + 30 = 675, short of 686.
    const Entity holder = under(commands, tower, placed(30, 645, s));
    widgets::glue_button(commands, holder, art, font, CreateAction{CreateAction::Randomize},
                         strings.text("RANDOMIZE", "Randomize"), 146, 30, 1, s);
}

void name_cluster(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art,
                  const std::string& font, const std::string& name_font, float s,
                  const glue_strings::GlueStrings& strings) {
    Node n = widgets::absolute_node();
    n.left = Val::px(8 * s);
    n.bottom = Val::px(50 * s);
    // Full width with centred items puts the contents in the middle of the canvas; the left offset
    // of 8 then moves that middle 8 units to the right.
    n.width = Val::percent(100);
    n.direction = engine::FlexDirection::Column;
    n.row_gap = Val::px(2 * s);
    n.align = engine::AlignItems::Center;
    const Entity cluster = under(commands, parent, n);
    widgets::outlined_text(commands, cluster, Node{}, std::tuple<>(),
                           widgets::GlueTextSpec{strings.text("NAME", "Name"), widgets::kGlueGold, 18, false}, font, s);
    const glue::edit_field::EditBox box = glue::edit_field::spawn_glue_edit_box(
        commands, cluster, art, name_font, 156, 40, glue::edit_field::FieldColours{widgets::kFaceWhite, kFieldBlue},
        glue::edit_field::FieldInsets{15, 0, 0, 0}, s);
    // The edit box consists of several entities, and each gets the marker, so the refresh can
    // reach them all without knowing how the box is built.
    for (Entity part : box.parts) commands.entity(part).insert(DynText{DynText::NameField});
    glue::edit_field::colour_text_parts(commands, box, kNameGrey);
    // Spawned without text; the StatusLine marker is how it is found when there is something to
    // say.
    widgets::outlined_text(commands, cluster, Node{}, std::tuple<>(), widgets::GlueTextSpec{"", kNameGrey, 13, true}, font,
                           s, StatusLine{});
}

void rotate_cluster(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art,
                    const std::string& font, float s) {
    Node n = widgets::absolute_node();
    // The tower's node ends at 28 + 206 = 234, so the buttons begin 3 units to its right.
    n.left = Val::px(237 * s);
    n.bottom = Val::px(0);
    const Entity row = under(commands, parent, n);
    // The left button must be spawned first, since the negative margin that makes the overlap
    // belongs to the right one.
    rotate_button(commands, row, art, font, true, s);
    rotate_button(commands, row, art, font, false, s);
}

void dial_row(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art, const std::string& font,
              uint8_t dial, float s) {
    Node n = widgets::sized_node(198 * s, 32 * s);
    // The row itself carries its dial index, so a whole dial can be addressed and not just its
    // label.
    const Entity row = commands.spawn(n, DialRow{dial}, engine::ChildOf{parent}).id();
    if (art.label_frame) {
        struct Piece {
            float left, width, u0, u1;
        };
        // The frame's two caps and its stretched middle.
        constexpr std::array<Piece, 3> kPieces = {{
            {-5, 25, 0, 0.1953125f},
            {20, 109, 0.1953125f, 0.8046875f},
            {129, 25, 0.8046875f, 1},
        }};
        // The pieces join up at 20 and 129, and their u ranges join at the same fractions. A
        // height of 64 starting at -16 lets the frame stand out 16 units above and below the
        // 32-unit row.
        for (const Piece& p : kPieces) tower_region(commands, row, art.label_frame, placed(p.left, -16, p.width, 64, s), p.u0, 0, p.u1, 1);
    }
    // The same span as the frame's middle piece, 20 to 129, so the text is centred between the
    // caps. It starts empty and is filled through its DialLabel marker.
    Node label = placed(20, 0, 109, 32, s);
    label.justify = engine::JustifyContent::Center;
    label.align = engine::AlignItems::Center;
    widgets::outlined_text_centered(commands, row, label, std::tuple<>(),
                                    widgets::GlueTextSpec{"", widgets::kFaceWhite, 12, false}, font, s,
                                    DynText{DynText::DialLabel, dial});
    // Null when that arrow's art did not load; dial_arrow is then called without art but still
    // with its character and action. The pointers refer into `art` and are used only during this
    // build.
    const art::ArrowArt* left = art.arrow_left ? &*art.arrow_left : nullptr;
    const art::ArrowArt* right = art.arrow_right ? &*art.arrow_right : nullptr;
    // The last number in the action is the step, -1 for left and 1 for right; the dial's new value
    // is worked out elsewhere.
    widgets::dial_arrow(commands, row, left, font, CreateAction{CreateAction::Dial, dial, -1}, 137, "<", s);
    widgets::dial_arrow(commands, row, right, font, CreateAction{CreateAction::Dial, dial, 1}, 166, ">", s);
}

void spawn_screen(engine::Commands& commands, const portrait::PortraitImages* portraits, const glue::art::GlueArt& art,
                  const glue_strings::GlueStrings* strings, const engine::platform::Window* primary) {
    // Static, because `texts` may refer to it. Lookups are called with an English default, such as
    // "Accept", that serves when no strings are given.
    static const glue_strings::GlueStrings kNoStrings;
    const glue_strings::GlueStrings& texts = strings ? *strings : kNoStrings;
    const std::string font(kCreateFont), name_font(kNameFont);
    // Computed once and handed to all the builders, so the tree has a single scale. The root
    // stores this same value, and rescale_screen would rebuild endlessly if it stored a different
    // one.
    const float s = create_scale(primary);
    Node full;
    full.width = full.height = Val::percent(100);
    const Entity root = commands
                            .spawn(CharCreateUi{s}, DynTint{DynTint::Backdrop}, engine::GlobalZIndex{kCreateZ}, full,
                                   engine::BackgroundColor{kCreateBackground})
                            .id();
    // The drag layer covers the whole window even where the canvas is narrowed; without the preview
    // image it is transparent and still turns the model.
    auto layer = commands.spawn(widgets::cover_node(), CreateAction{CreateAction::ModelDrag}, engine::Button{},
                                engine::Interaction::None, engine::ChildOf{root});
    // Two things can be absent here, the portrait store and its "glue" image; either way the layer
    // stays as spawned, without a picture.
    if (const engine::Handle<engine::Image>* image = portraits ? portraits->image("glue") : nullptr)
        layer.insert(widgets::white_image(*image));
    // The canvas covers the drag layer, so it passes the pointer on; otherwise it would swallow
    // drags that start between the widgets.
    const Entity canvas = commands
                              .spawn(widgets::inset_px(0, 0, 0, 0), glue::GlueCanvas{}, engine::FocusPolicy::Pass,
                                     engine::ChildOf{root})
                              .id();
    left_tower(commands, canvas, art, font, s, texts);
    logo(commands, canvas, art, s);
    right_stack(commands, canvas, art, font, s);
    name_cluster(commands, canvas, art, font, name_font, s, texts);
    rotate_cluster(commands, canvas, art, font, s);
    accept_and_back(commands, canvas, art, font, s, texts);
}

void enter_create(engine::Commands commands, engine::ResMut<CreateSelection> selection,
                  engine::Option<engine::Res<entities::CharCreate>> catalog,
                  engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview, ArtLoad art,
                  ScreenSources sources) {
    // Entering clears the earlier choice, which is why rescale_screen calls spawn_screen directly
    // and does not come through here.
    reset_selection_on_entry(selection.edit(), catalog ? &(*catalog)->catalog : nullptr,
                             preview ? &(*preview).edit() : nullptr);
    // Loading needs the art resource and all three stores. If one is absent the step is skipped
    // and the screen is built anyway; the condition is checked again at the next entry.
    if (art.art && !(*art.art).get().loaded && art.world_assets && art.images && art.overlays)
        (*art.art).edit().ensure_loaded(**art.world_assets, **art.images, **art.overlays);
    // The art is read after the load above, so textures that have just arrived are already used in
    // this tree.
    spawn_screen(commands, sources.portraits ? &(*sources.portraits).get() : nullptr,
                 art_or_none(art.art ? &(*art.art).get() : nullptr),
                 sources.strings ? &(*sources.strings).get() : nullptr, sole_primary(sources.windows));
}

void exit_create(engine::Commands commands, engine::Query<engine::Entity, engine::With<CharCreateUi>> roots,
                 engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview) {
    // Done before the preview check, so the tree is removed even when there is no preview
    // resource.
    for (auto [e] : roots) despawn_roots(commands, e);
    if (!preview) return;
    booth::GluePreview& p = (*preview).edit();
    // Look and scene are cleared together, so neither remains from this screen for whatever uses
    // the preview next.
    p.look = booth::NoLook{};
    p.scene = std::monostate{};
}

void rescale_screen(engine::Commands commands, engine::Query<engine::Entity, const CharCreateUi&> roots,
                    engine::Option<engine::Res<glue::art::GlueArt>> art, ScreenSources sources) {
    // Taken once for both the comparison and the rebuild, so the new root stores the very scale
    // that was compared and matches on the next frame if the window has not changed.
    const engine::platform::Window* primary = sole_primary(sources.windows);
    const float s = create_scale(primary);
    for (auto [e, ui] : roots) {
        if (ui.scale == s) continue;  // exact: any change of the logical height rebuilds; NaN never matches
        despawn_roots(commands, e);
        // The art is read-only here and nothing is loaded: the new tree uses what enter_create
        // obtained. Text and icons that follow the choice come back through their markers.
        spawn_screen(commands, sources.portraits ? &(*sources.portraits).get() : nullptr,
                     art_or_none(art ? &(*art).get() : nullptr), sources.strings ? &(*sources.strings).get() : nullptr,
                     primary);
    }
}

}  // namespace quarnel_app::char_create
