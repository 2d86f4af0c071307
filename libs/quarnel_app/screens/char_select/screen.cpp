/*
 * Builds, replaces and removes the character screen's tree of interface nodes. materialize_screen
 * loads the art, asks select_screen_step whether to wait, keep or rebuild, and has spawn_screen
 * lay out a root with a preview layer and a canvas that carries the texts, buttons and rows. Rows
 * start hidden and the roster's texts empty; the marks placed here, such as SelectAction and
 * RowText, are what the refresh systems query to fill them. The root's CharSelectUi records the
 * scale and art state of the build for the next decision. exit_select takes the tree down and
 * closes the dialogs, except a lost connection's error.
 */
#include "quarnel_app/screens/char_select/screen.hpp"

#include <string>
#include <tuple>
#include <variant>

#include "engine/core/time.hpp"

#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/screens/char_select/addons.hpp"
#include "quarnel_app/screens/char_select/delete_dialog.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::char_select::screen {

namespace {

using engine::Entity;
using engine::Node;
using engine::Val;
namespace widgets = glue::widgets;

// Above the world's interface and the loading cover, below the glue dialog.
constexpr int32_t kSelectZ = 1100;
// The seconds a first build waits for the glue art.
constexpr double kSelectArtWaitSecs = 1.0;
// Must cover kMaxCharacters of the refresh code, also 10: the row buttons are all made here and
// later only shown or hidden.
constexpr uint32_t kRows = 10;

const glm::vec4 kSelectBackground = widgets::srgb(0.05f, 0.06f, 0.08f);
const glm::vec4 kFrameBacking = widgets::srgb(0.09f, 0.09f, 0.09f, 0.85f);
const glm::vec4 kBannerGrey = widgets::srgb(0.5f, 0.5f, 0.5f);
const glm::vec4 kBorderTint = widgets::srgb(0.8f, 0.8f, 0.8f);

// Everything the builder's steps share.
struct SelectBuild {
    // References into the caller's arguments, so a SelectBuild must not outlive the spawn_screen
    // call that makes it.
    engine::Commands& commands;
    const glue::art::GlueArt& art;
    // Null when the strings resource is absent; each lookup therefore also names an English text.
    const glue_strings::GlueStrings* strings;
    // Factor from layout units to pixels, applied to each length: at 1.5 the 256 wide logo takes
    // 384 pixels. A tree keeps the factor it was built with, so a new scale needs a new tree.
    float s;

    Entity under(Entity parent, Node node) { return commands.spawn(std::move(node), engine::ChildOf{parent}).id(); }
};

void spawn_logo(SelectBuild& b, Entity canvas) {
    if (!b.art.logo) return;
    Node n = widgets::sized_node(256 * b.s, 128 * b.s);
    n.position = engine::PositionType::Absolute;
    n.left = Val::px(3 * b.s);
    n.top = Val::px(7 * b.s);
    b.commands.spawn(widgets::white_image(*b.art.logo), n, engine::ChildOf{canvas});
}

// The name is spawned empty and marked SelectedName, by which refresh_list finds it and writes the
// selected character's name. It stands above the Enter World button, 100 against 30 units from the
// bottom.
void spawn_name_and_enter(SelectBuild& b, Entity canvas) {
    Node name = widgets::centred_row();
    name.bottom = Val::px(100 * b.s);
    widgets::outlined_text(b.commands, b.under(canvas, name), Node{}, std::tuple<>(),
                           widgets::GlueTextSpec{"", widgets::kGlueGold, 22, false}, std::string(kSelectFont), b.s,
                           SelectedName{});
    Node enter = widgets::centred_row();
    enter.bottom = Val::px(30 * b.s);
    widgets::glue_button(b.commands, b.under(canvas, enter), b.art, std::string(kSelectFont),
                         SelectAction::of(SelectAction::Tag::EnterWorld), glue_strings::text_or(b.strings, "ENTER_WORLD", "Enter World"),
                         200, 60, 0, b.s);
}

// Makes one turning button, a 50 unit square. The tag decides both the action and the direction
// drawn; margin_left is in layout units and may be negative to pull the button over its neighbour.
void rotate_arrow(SelectBuild& b, Entity row, SelectAction::Tag tag, float margin_left) {
    Node n = widgets::sized_node(50 * b.s, 50 * b.s);
    n.margin.left = Val::px(margin_left * b.s);
    n.justify = engine::JustifyContent::Center;
    n.align = engine::AlignItems::Center;
    const Entity button = b.commands
                              .spawn(n, SelectAction::of(tag), engine::Button{}, engine::Interaction::None,
                                     engine::ChildOf{row})
                              .id();
    const bool left = tag == SelectAction::Tag::RotateLeft;
    // Without the arrow picture the button gets a flat face with a "<" or ">" and returns before
    // the pressed picture and the highlight, so it still works while the art is missing.
    if (!b.art.rotate_up) {
        b.commands.entity(button).insert(engine::BackgroundColor{widgets::kFallbackFace});
        b.commands.spawn(engine::Text::plain(left ? "<" : ">", widgets::kGlueGold),
                         widgets::glue_font(std::string(kSelectFont), 16, b.s),
                         engine::TextLayout{engine::Justify::Center, false}, Node{}, engine::ChildOf{button});
        return;
    }
    engine::ImageNode face = widgets::white_image(*b.art.rotate_up);
    // One picture serves both directions: the left arrow is the right one mirrored.
    face.flip_x = left;
    b.commands.entity(button).insert(face);
    // The swap needs both pictures; with only the raised one the arrow keeps the same face when
    // pressed.
    if (b.art.rotate_down) b.commands.entity(button).insert(widgets::ArtSwap{*b.art.rotate_up, *b.art.rotate_down});
    if (b.art.mouse_hilight) {
        Node h = widgets::absolute_node();
        // An inset of 10 around a 30 unit glow centres it in the 50 unit button: 10 + 30 + 10 =
        // 50.
        h.left = h.top = Val::px(10 * b.s);
        h.width = h.height = Val::px(30 * b.s);
        b.commands.spawn(engine::MaterialNode<glue::add_material::AddUiMaterial>{*b.art.mouse_hilight}, h,
                         widgets::Hilight{}, engine::Visibility::Hidden, engine::ChildOf{button});
    }
}

void rotate_cluster(SelectBuild& b, Entity canvas) {
    Node n = widgets::absolute_node();
    n.left = Val::percent(50);
    n.bottom = Val::px(-1 * b.s);
    // Half the pair's width, which centres it on the 50 percent line: two arrows of 50 with an
    // overlap of 19 are 81 wide, and half of that is about 40.
    n.margin.left = Val::px(-40 * b.s);
    const Entity row = b.under(canvas, n);
    rotate_arrow(b, row, SelectAction::Tag::RotateLeft, 0);
    rotate_arrow(b, row, SelectAction::Tag::RotateRight, -19);
}

// The AddOns button stands alone at the left and is left out when no addon is installed. That is
// decided at build time, so a change shows only after the next rebuild.
void spawn_corner_buttons(SelectBuild& b, Entity canvas, bool addons_installed) {
    const std::string font(kSelectFont);
    if (addons_installed) {
        Node n = widgets::absolute_node();
        n.left = Val::px(30 * b.s);
        n.bottom = Val::px(25 * b.s);
        widgets::glue_button(b.commands, b.under(canvas, n), b.art, font, SelectAction::of(SelectAction::Tag::AddOns),
                             glue_strings::text_or(b.strings, "ADDONS", "AddOns"), 140, 35, 1, b.s);
    }
    // Pinned by its right edge, so the bar holding Delete Character and Back grows leftwards from
    // the corner.
    Node n = widgets::absolute_node();
    n.right = Val::px(30 * b.s);
    n.bottom = Val::px(25 * b.s);
    const Entity bar = b.under(canvas, n);
    widgets::glue_button(b.commands, bar, b.art, font, SelectAction::of(SelectAction::Tag::Delete),
                         glue_strings::text_or(b.strings, "DELETE_CHARACTER", "Delete Character"), 165, 35, 1, b.s);
    widgets::glue_button(b.commands, bar, b.art, font, SelectAction::of(SelectAction::Tag::Back),
                         glue_strings::text_or(b.strings, "BACK", "Back"), 100, 35, 1, b.s);
}

// Spawns the button of row i with its glow and three empty lines. It is hidden until refresh_list
// finds a character for it, so no row shows blank before the roster arrives.
void row_button(SelectBuild& b, Entity frame, uint32_t i) {
    Node n = widgets::absolute_node();
    n.left = Val::px(24 * b.s);
    // Rows are 57 apart and 55 high, which leaves a gap of 2: row 0 starts at 65, row 1 at 122 and
    // row 9 at 578, ending at 633 inside the frame's 642.
    n.top = Val::px((65 + 57 * static_cast<float>(i)) * b.s);
    n.width = Val::px(256 * b.s);
    n.height = Val::px(55 * b.s);
    // The lock and disabled components are present from the start because the refresh code changes
    // them in place and does not add them.
    const Entity row = b.commands
                           .spawn(n, SelectAction::row_at(i), engine::Button{}, engine::Interaction::None,
                                  widgets::LockHighlight{}, widgets::GlueDisabled{}, engine::Visibility::Hidden,
                                  engine::ChildOf{frame})
                           .id();
    // The glow is larger than the row: it begins 8 above and, being 74 high, ends 11 below the
    // row's 55. Its Hilight mark also keeps it out of the refresh queries that show and hide the
    // row buttons.
    if (b.art.select_hilight) {
        Node h = widgets::absolute_node();
        h.left = Val::px(-20 * b.s);
        h.top = Val::px(-8 * b.s);
        h.width = Val::px(256 * b.s);
        h.height = Val::px(74 * b.s);
        b.commands.spawn(engine::MaterialNode<glue::add_material::AddUiMaterial>{*b.art.select_hilight}, h,
                         widgets::Hilight{}, engine::Visibility::Hidden, engine::ChildOf{row});
    }
    // One text line of a row: its offset from the row's top and its font size, both in layout
    // units, and its colour.
    struct Line {
        float top;
        glm::vec4 colour;
        float size;
    };
    const Line lines[3] = {{5, widgets::kGlueGold, 15}, {24, widgets::kFaceWhite, 12}, {38, kBannerGrey, 12}};
    for (uint32_t k = 0; k < 3; ++k) {
        Node t = widgets::absolute_node();
        t.left = Val::px(0);
        t.top = Val::px(lines[k].top * b.s);
        // RowText{k, i} marks line k of row i, the pair by which the refresh code tells the thirty
        // texts apart.
        widgets::outlined_text(b.commands, row, t, std::tuple<>(), widgets::GlueTextSpec{"", lines[k].colour, lines[k].size, false},
                               std::string(kSelectFont), b.s, RowText{k, i});
    }
}

// The tiled fill and the edge art are used only together; if either is missing, the frame falls
// back to a flat colour, so it never shows a border without a fill or the reverse.
void frame_backing(SelectBuild& b, Entity frame) {
    if (b.art.tooltip_bg && b.art.glue_tooltip_edges) {
        // The fill is inset by a different amount on each side and does not reach the frame's
        // outer edge, where the border art belongs.
        Node bg = widgets::absolute_node();
        bg.left = Val::px(10 * b.s);
        bg.right = Val::px(5 * b.s);
        bg.top = Val::px(4 * b.s);
        bg.bottom = Val::px(9 * b.s);
        b.commands.spawn(glue::backdrop::tiled_bg_node(*b.art.tooltip_bg, 16, b.s, kFrameBacking), bg, engine::ChildOf{frame});
        glue::backdrop::backdrop_border(b.commands, frame, *b.art.glue_tooltip_edges, 16, kBorderTint);
        return;
    }
    b.commands.entity(frame).insert(engine::BackgroundColor{kFrameBacking});
}

// Lays out the right-hand panel from top to bottom: the realm banner, the Change Realm button, the
// ten rows and the Create New Character button. The banner starts empty and gets its text from
// refresh_list through the RealmBanner mark.
void character_frame(SelectBuild& b, Entity canvas) {
    const std::string font(kSelectFont);
    Node n = widgets::absolute_node();
    n.right = Val::px(5 * b.s);
    n.top = Val::px(15 * b.s);
    n.width = Val::px(260 * b.s);
    n.height = Val::px(642 * b.s);
    const Entity frame = b.under(canvas, n);
    frame_backing(b, frame);
    Node banner = widgets::centred_row();
    banner.top = Val::px(10 * b.s);
    widgets::outlined_text(b.commands, b.under(frame, banner), Node{}, std::tuple<>(),
                           widgets::GlueTextSpec{"", kBannerGrey, 18, false}, font, b.s, RealmBanner{});
    Node realm = widgets::centred_row();
    realm.top = Val::px(26 * b.s);
    widgets::glue_button(b.commands, b.under(frame, realm), b.art, font, SelectAction::of(SelectAction::Tag::ChangeRealm),
                         glue_strings::text_or(b.strings, "CHANGE_REALM", "Change Realm"), 135, 33, 1, b.s);
    for (uint32_t i = 0; i < kRows; ++i) row_button(b, frame, i);
    // This button's lower edge lies at 642 - 15 = 627, within the tenth row's span of 578 to 633.
    // The two do not compete, because refresh_banner_and_buttons hides the button once ten
    // characters are listed.
    Node create = widgets::centred_row();
    create.bottom = Val::px(15 * b.s);
    widgets::glue_button(b.commands, b.under(frame, create), b.art, font, SelectAction::of(SelectAction::Tag::CreateNew),
                         glue_strings::text_or(b.strings, "CREATE_NEW_CHARACTER", "Create New Character"), 190, 45, 1, b.s);
}

// The preview shows nothing until a screen asks for a character again; written only when it showed one.
void clear_select_preview(engine::ResMut<portrait::glue_booth::GluePreview>& preview) {
    const portrait::glue_booth::GluePreview& p = preview.get();
    // Both parts have to be empty already: a look without a scene, or a scene without a look,
    // still needs clearing.
    if (std::holds_alternative<portrait::glue_booth::NoLook>(p.look) && std::holds_alternative<std::monostate>(p.scene)) return;
    portrait::glue_booth::GluePreview& cleared = preview.edit();
    cleared.look = portrait::glue_booth::NoLook{};
    cleared.scene = std::monostate{};
}

}  // namespace

// Hands on the scale and art state the standing tree was built with, next to the present ones; no
// root means that nothing has been built yet. The last argument limits how long a first build is
// held back for the art.
SelectStep select_screen_step(const std::optional<CharSelectUi>& root, bool art_ready, float scale, double elapsed_secs) {
    std::optional<glue::BuiltScreen> built;
    if (root) built = glue::BuiltScreen{root->scale, root->art_ready};
    return glue::screen_step(built, art_ready, scale, elapsed_secs, kSelectArtWaitSecs);
}

void spawn_screen(engine::Commands& commands, const portrait::PortraitImages* portraits, const glue::art::GlueArt& art,
                  const engine::platform::Window* primary, const glue_strings::GlueStrings* strings,
                  bool addons_installed) {
    const float s = glue::dialog::dialog_scale(primary);
    Node full;
    full.width = full.height = Val::percent(100);
    // The component stores the scale and whether the button art was there, which later calls of
    // select_screen_step read back. A tree built without art can thus be told from one built with
    // it.
    const Entity root = commands
                            .spawn(CharSelectUi{s, art.button_up.has_value()}, engine::GlobalZIndex{kSelectZ}, full,
                                   engine::BackgroundColor{kSelectBackground})
                            .id();
    Node layer = widgets::absolute_node();
    layer.left = layer.top = Val::px(0);
    layer.width = layer.height = Val::percent(100);
    // The layer is itself a button over the whole screen, so that pressing anywhere on the preview
    // can turn the model through the ModelDrag action.
    auto preview = commands.spawn(layer, SelectAction::of(SelectAction::Tag::ModelDrag), engine::Button{},
                                  engine::Interaction::None, engine::ChildOf{root});
    // Without the preview picture the layer stays transparent and shows the root's background, but
    // it still takes the drag.
    if (const engine::Handle<engine::Image>* glue_image = portraits ? portraits->image("glue") : nullptr)
        preview.insert(widgets::white_image(*glue_image));
    Node canvas_node = widgets::absolute_node();
    canvas_node.left = canvas_node.right = canvas_node.top = canvas_node.bottom = Val::px(0);
    // The canvas covers the same area as the preview layer; its Pass policy lets the pointer
    // through to that layer wherever no button of the canvas is hit.
    const Entity canvas =
        commands.spawn(canvas_node, glue::GlueCanvas{}, engine::FocusPolicy::Pass, engine::ChildOf{root}).id();

    SelectBuild b{commands, art, strings, s};
    spawn_logo(b, canvas);
    spawn_name_and_enter(b, canvas);
    rotate_cluster(b, canvas);
    spawn_corner_buttons(b, canvas, addons_installed);
    character_frame(b, canvas);
}

// Brings the tree in line with the art and the window. The art is loaded first, so that a load
// finishing in this call already counts in the decision below.
void materialize_screen(engine::Commands commands, engine::Query<engine::Entity, const CharSelectUi&> roots, SelectArt art,
                        engine::Option<engine::Res<glue_strings::GlueStrings>> strings, glue::PrimaryWindows windows,
                        engine::Res<engine::FrameTime> clock) {
    // Only the first load writes: a frame that merely looks leaves the art and the assets unmarked.
    if (art.world_assets && !art.art.get().loaded)
        art.art.edit().ensure_loaded((*art.world_assets).edit(), art.images.edit(), art.overlays.edit());
    const glue::art::GlueArt& glue_art = art.art.get();
    // The raised button picture stands for the whole art here; spawn_screen records the same test
    // in the root, so the two values can be compared.
    const bool ready = glue_art.button_up.has_value();
    // With no primary window, or more than one, the pointer is null and the scale is worked out
    // without a window.
    const engine::platform::Window* primary = windows.count() == 1 ? &std::get<0>(*windows.single()) : nullptr;
    const float s = glue::dialog::dialog_scale(primary);

    size_t count = 0;
    std::optional<CharSelectUi> found;
    for (auto [e, ui] : roots) {
        // Only the first root is remembered for the decision; the count goes on to reveal
        // duplicates.
        if (count++ == 0) found = ui;
    }
    // Several roots never stay: they are replaced by one fresh tree.
    const SelectStep step = count > 1 ? SelectStep::Rebuild : select_screen_step(found, ready, s, clock->elapsed_secs_f64());
    if (step == SelectStep::Wait || step == SelectStep::Keep) return;
    // Every old root goes before the new tree is spawned, so a rebuild leaves exactly one. On a
    // first build the loop has nothing to do.
    for (auto [e, ui] : roots) {
        auto tree = commands.entity(e);
        engine::despawn_recursive(tree);
    }
    const portrait::PortraitImages* portraits = art.portraits ? &(*art.portraits).get() : nullptr;
    spawn_screen(commands, portraits, glue_art, primary, strings ? &(*strings).get() : nullptr,
                 addons::AddonsPanel::any_installed());
}

void enter_select(engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview) {
    // Each visit starts with the model facing front. The comparison avoids marking the preview as
    // changed when it already does.
    if (preview && (*preview).get().yaw != 0.0f) (*preview).edit().yaw = 0.0f;
}

void hide_under_world_cover(engine::Option<engine::Res<loading_screen::LoadingScreen>> cover,
                            engine::Query<engine::Mut<engine::Visibility>, engine::With<CharSelectUi>> roots) {
    const bool covered = cover && (*cover)->up;
    // Inherited rather than a forced visible state, so the screen still follows its parents. The
    // tree stays alive under the cover and needs no rebuild when the cover goes down.
    const engine::Visibility wanted = covered ? engine::Visibility::Hidden : engine::Visibility::Inherited;
    for (auto [visibility] : roots) visibility.set_if_neq(wanted);
}

// Undoes what the screen leaves behind, in order: its tree, the delete confirmation, the preview's
// subject and last the shared dialog, which may have to stay open.
void exit_select(engine::Commands commands, engine::Query<engine::Entity, engine::With<CharSelectUi>> roots,
                 engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview,
                 engine::Option<engine::ResMut<glue::dialog::GlueDialog>> dialog,
                 engine::MessageReader<net::DisconnectedMessage> disconnects,
                 engine::Option<engine::ResMut<delete_dialog::DeleteDialog>> deletion) {
    for (auto [e] : roots) {
        auto tree = commands.entity(e);
        engine::despawn_recursive(tree);
    }
    // The delete confirmation's tree stands beside the screen's: both go, and the dialog closes.
    if (deletion && ((*deletion).get().open || (*deletion).get().root)) {
        delete_dialog::DeleteDialog& d = (*deletion).edit();
        if (d.root) {
            auto tree = commands.entity(*d.root);
            engine::despawn_recursive(tree);
        }
        // The stored root is forgotten along with its tree, so that nothing later uses an entity
        // that has been despawned.
        d.root.reset();
        d.close();
    }
    if (preview) clear_select_preview(*preview);
    // All waiting messages are read, and before the return for a missing dialog, so an old
    // disconnect is not left over to influence a later exit.
    bool lost_connection = false;
    while (const net::DisconnectedMessage* m = disconnects.next()) lost_connection = lost_connection || m->show_dialog;
    if (!dialog) return;
    const glue::dialog::GlueDialog& d = (*dialog).get();
    // The lost connection's error was opened in the frame that asked for the login screen, which
    // shows it: dismissing it here would hide why the client went back.
    if (lost_connection && d.kind == glue::dialog::GlueDialogKind::Error) return;
    // Either an open kind or a remaining root calls for dismissal; with neither, the dialog is not
    // touched and not marked as changed.
    if (d.kind || d.root) (*dialog).edit().dismiss(commands);
}

}  // namespace quarnel_app::char_select::screen
