/*
 * Builds the realm dialog's entity tree and keeps what it shows in step with Realms.
 * drive_screen() removes the tree when the dialog is closed or when its scale or art no longer
 * fits, and has spawn_screen() build a new one while it is open. The tabs, rows and cells carry
 * markers such as TabOf, RowOf and Column. refresh_list() finds them by these markers and rewrites
 * text, colour and visibility without spawning anything, so scrolling changes which realm a fixed
 * slot shows, not the tree. Layout numbers are in unscaled glue units and are multiplied by the
 * scale as the nodes are made.
 */
#include "quarnel_app/screens/realm_select/screen.hpp"

#include <array>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/realm_select/load.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::realm_select::screen {

namespace {

using engine::Entity;
using engine::Node;
using engine::Val;
using glue::widgets::GlueTextSpec;

constexpr std::string_view kDialogFont = "mpq://Fonts/FRIZQT__.ttf";
// Above the glue dialog (1200) and the loading cover (1000).
constexpr int32_t kRealmDialogZ = 1250;
// Without the panel art the dialog waits this long for it before building plain.
constexpr double kArtGraceSeconds = 1.0;
// Slot s has its top at 56 + 20 × s, so slot 3 is at 116 and the last, 17, at 396. spawn_row() and
// refresh_bar() both use these two numbers, which is what keeps the selection bar on its row.
constexpr float kRowTop = 56, kRowPitch = 20;
// The plate and the bar used when their art is absent.
const glm::vec4 kPlainPlate = glue::widgets::srgb(0.05f, 0.05f, 0.08f, 0.95f);
const glm::vec4 kPlainBar = glue::widgets::srgb(1.0f, 0.78f, 0.0f, 0.25f);

// An absolutely placed node, in glue units times the scale.
Node placed(float left, float top, float width, float height, float k) {
    Node n;
    n.position = engine::PositionType::Absolute;
    n.left = Val::px(left * k);
    n.top = Val::px(top * k);
    n.width = Val::px(width * k);
    n.height = Val::px(height * k);
    return n;
}

// Fills the parent by percentage, so it also fits a tab button, which is given no width of its
// own.
Node cover() {
    Node n;
    n.position = engine::PositionType::Absolute;
    n.left = n.top = Val::px(0);
    n.width = n.height = Val::percent(100);
    return n;
}

engine::ImageNode image_of(const engine::Handle<engine::Image>& image) {
    engine::ImageNode node;
    node.image = image;
    node.colour = glue::widgets::kFaceWhite;
    return node;
}

// The additive highlight every hoverable element of the dialog shows, hidden until the glue
// systems light it.
void spawn_hover_highlight(const Builder& b, Entity button, const glue::art::Overlay& overlay) {
    // Without the overlay the button just has no highlight child.
    if (!overlay) return;
    b.commands.spawn(glue::widgets::Hilight{}, engine::MaterialNode<glue::add_material::AddUiMaterial>{*overlay}, cover(),
                     engine::Visibility::Hidden, engine::ChildOf{button});
}

// A cell or label node: its left edge and width in the parent, the full height, the text centred
// vertically.
Node cell_node(float left, float width, float k) {
    Node n;
    n.position = engine::PositionType::Absolute;
    n.left = Val::px(left * k);
    n.top = Val::px(0);
    n.width = Val::px(width * k);
    n.height = Val::percent(100);
    n.align = engine::AlignItems::Center;
    return n;
}

// A glue button moved to its place in the panel.
Entity placed_button(const Builder& b, Entity panel, RealmAction action, std::string_view key, float left, float top) {
    constexpr float kWidth = 125, kHeight = 35;
    const Entity button = glue::widgets::glue_button(b.commands, panel, b.art, b.font, action, b.text(key), kWidth, kHeight,
                                                     2, b.scale);
    // This is a complete Node, not a change to one, so it states the size and centring again along
    // with the place.
    Node n = placed(left, top, kWidth, kHeight, b.scale);
    n.justify = engine::JustifyContent::Center;
    n.align = engine::AlignItems::Center;
    b.commands.entity(button).insert(n);
    return button;
}

// The column-header art in three slices: a left cap, a stretched middle and a right cap.
void spawn_header_art(const Builder& b, Entity header, const glue::art::SizedImage& tabs) {
    struct Slice {
        float left_tc, right_tc;
    };
    // Horizontal texture coordinates: on an image 64 wide the cuts fall at 5, 58 and 62.25. What
    // lies right of the last cut, and the lower quarter of the height, is left out.
    constexpr Slice kSlices[] = {{0.0f, 0.078125f}, {0.078125f, 0.90625f}, {0.90625f, 0.97265625f}};
    constexpr float kCapLeft = 5, kCapRight = 4;
    for (size_t i = 0; i < std::size(kSlices); ++i) {
        engine::ImageNode image = image_of(tabs.image);
        image.rect = glue::art::tc_rect(tabs.size.x, tabs.size.y, kSlices[i].left_tc, kSlices[i].right_tc, 0.0f, 0.75f);
        Node n;
        n.position = engine::PositionType::Absolute;
        n.top = Val::px(0);
        n.height = Val::percent(100);
        if (i == 0) {
            n.left = Val::px(0);
            n.width = Val::px(kCapLeft * b.scale);
        } else if (i == 1) {
            // Pinned on both sides and given no width, the middle takes what the caps leave: 71
            // units of an 80 unit header.
            n.left = Val::px(kCapLeft * b.scale);
            n.right = Val::px(kCapRight * b.scale);
        } else {
            n.right = Val::px(0);
            n.width = Val::px(kCapRight * b.scale);
        }
        b.commands.spawn(std::move(image), n, engine::ChildOf{header});
    }
}

// The first realm of the list with exactly this name.
const quarnel_protocol::RealmInfo* realm_named(const Realms& realms, const std::optional<std::string>& name) {
    // The answer points into `realms.realms` and is good only until that list changes. It is null
    // both for no name and for a name the list does not hold.
    if (!name) return nullptr;
    for (const quarnel_protocol::RealmInfo& r : realms.realms)
        if (r.name == *name) return &r;
    return nullptr;
}

bool is_down(const quarnel_protocol::RealmInfo& r) { return (r.flags & kRealmDown) != 0; }

const glue_strings::GlueStrings& strings_or_none(const engine::Option<engine::Res<glue_strings::GlueStrings>>& strings) {
    static const glue_strings::GlueStrings kNoStrings;
    return strings ? **strings : kNoStrings;
}

const engine::platform::Window* primary_window(glue::PrimaryWindows& windows) {
    // single() is asked only when exactly one window matches. With none or several the answer is
    // null, which the callers hand on to dialog_scale().
    if (windows.count() != 1) return nullptr;
    return &std::get<0>(*windows.single());
}

// --- refresh steps -------------------------------------------------------------------------------

void set_disabled(engine::Mut<glue::widgets::GlueDisabled>& state, bool disabled) {
    // edit() is reached only when the value differs, so an unchanged button is not written on
    // every refresh.
    if (state->v != disabled) state.edit().v = disabled;
}

// Tab buttons, their art and labels for the current tab and the hovered one.
void refresh_tabs(const Realms& realms, TabNodes& tabs) {
    const std::vector<std::string> names = realms.categories ? realms.tabs() : std::vector<std::string>{};
    // This is 0 for a single named tab, which hides all the tab buttons, while `names` still has
    // its one entry.
    const size_t shown = visible_tabs(realms);
    const size_t current = realms.tab.value_or(1);
    size_t hovered = 0;
    for (auto [of, interaction, visibility, disabled] : tabs.buttons) {
        visibility.set_if_neq(of.tab > shown ? engine::Visibility::Hidden : engine::Visibility::Inherited);
        set_disabled(disabled, of.tab == current);
        // Pressed counts as hovered too. The current tab is left out because its label is white
        // anyway. This loop must run before the labels, which read `hovered`.
        if (of.tab != current && interaction != engine::Interaction::None) hovered = of.tab;
    }
    // A tab has up to two art nodes, and the one whose `active` agrees with the tab's state shows.
    // With tab 2 current, tab 2 shows its active art and tab 1 its inactive art.
    for (auto [of, art, visibility] : tabs.art)
        visibility.set_if_neq(art.active == (of.tab == current) ? engine::Visibility::Inherited : engine::Visibility::Hidden);
    for (auto [of, text] : tabs.labels) {
        // Keeps names[of.tab - 1] in range. Tab 0 would wrap round, and a tab past the names keeps
        // its old text.
        if (of.tab == 0 || of.tab > names.size()) continue;
        const bool white = of.tab == current || of.tab == hovered;
        text.set_if_neq(engine::Text::plain(names[of.tab - 1], white ? palette::kWhite : palette::kGold));
    }
}

// Hides the slots past the rows; answers the hovered slot.
std::optional<size_t> refresh_row_buttons(const Realms& realms, size_t row_count, ListNodes& list) {
    std::optional<size_t> hovered;
    for (auto [of, interaction, visibility] : list.rows) {
        // With 20 rows and scroll 5, slots 0 to 14 are filled and 15 to 17 are hidden.
        const bool filled = realms.scroll + of.slot < row_count;
        visibility.set_if_neq(filled ? engine::Visibility::Inherited : engine::Visibility::Hidden);
        // May name a slot past the rows; refresh_cells() passes over those slots before it looks
        // at the hovered one.
        if (interaction != engine::Interaction::None) hovered = of.slot;
    }
    return hovered;
}

// One cell's text and colour for realm r.
std::pair<std::string, glm::vec4> cell_content(Column column, const quarnel_protocol::RealmInfo& r, bool selected, bool lit,
                                               LoadStats stats, const glue_strings::GlueStrings& strings) {
    // Hovering (`lit`) changes the name alone; selection also turns the type and load white. The
    // character count is white in any state.
    switch (column) {
        case Column::Name: return {r.name, name_colour(r, lit)};
        case Column::Type: {
            const CellLook look = type_look(r.realm_type);
            return {strings.text(look.key, look.key), selected ? palette::kWhite : look.colour};
        }
        case Column::Characters: return {load::players_text(r.characters), palette::kWhite};
        case Column::Load: {
            const CellLook look = load_look(r, stats);
            return {strings.text(look.key, look.key), selected && !is_down(r) ? palette::kWhite : look.colour};
        }
    }
    return {};
}

// `slot` counts from the top of the visible list, not from the first row. It is empty when the
// selected realm is scrolled out of view, on another tab or down, and the bar is then hidden.
struct Selection {
    std::optional<size_t> slot;
    glm::vec4 tint{1.0f};
};

// Every filled cell's text and colour; answers where the selected row sits.
Selection refresh_cells(const Realms& realms, const std::vector<size_t>& rows, const std::optional<std::string>& selected,
                        std::optional<size_t> hovered, const glue_strings::GlueStrings& strings, ListNodes& list) {
    const LoadStats stats = Realms::stats(realms.realms);
    // A realm that is down does not count as selected, even when the highlight names it.
    auto is_selected = [&](const quarnel_protocol::RealmInfo& r) { return selected && r.name == *selected && !is_down(r); };
    Selection selection;
    // The selected row is looked for by slot rather than in the cell loop below, where one row
    // turns up once for each of its columns.
    for (size_t slot = 0; slot < kVisibleRows && realms.scroll + slot < rows.size(); ++slot) {
        const quarnel_protocol::RealmInfo& r = realms.realms[rows[realms.scroll + slot]];
        if (!is_selected(r)) continue;
        selection.slot = slot;
        // Takes the unlit name colour, since the lit one would be white for most realms and lose
        // the difference between, say, green and gold. The alpha is set to 1 whatever the palette
        // holds.
        selection.tint = name_colour(r, false);
        selection.tint.a = 1.0f;
    }
    for (auto [of, column, text] : list.cells) {
        // A cell past the rows keeps its old text; refresh_row_buttons() has hidden the row it
        // sits in.
        if (realms.scroll + of.slot >= rows.size()) continue;
        const quarnel_protocol::RealmInfo& r = realms.realms[rows[realms.scroll + of.slot]];
        const bool chosen = is_selected(r);
        // `hovered` is optional, and an empty one equals no slot. A realm that is down does not
        // light up under the pointer.
        const bool lit = chosen || (!is_down(r) && hovered == of.slot);
        auto [content, colour] = cell_content(column, r, chosen, lit, stats, strings);
        text.set_if_neq(engine::Text::plain(std::move(content), colour));
    }
    return selection;
}

void refresh_bar(const Selection& selection, float scale, ListNodes& list) {
    for (auto [node, visibility, image] : list.bar) {
        if (!selection.slot) {
            visibility.set_if_neq(engine::Visibility::Hidden);
            continue;
        }
        visibility.set_if_neq(engine::Visibility::Inherited);
        // Works on a copy and writes it back through set_if_neq, so a bar that has not moved is
        // left untouched. Slot 3 at scale 1.5 gives (56 + 60) × 1.5 = 174 pixels.
        Node placed_node = node.get();
        placed_node.top = Val::px((kRowTop + kRowPitch * float(*selection.slot)) * scale);
        node.set_if_neq(placed_node);
        // The plain bar has no image and keeps the colour spawn_highlight() gave it; only the art
        // is tinted.
        if (image->image.valid()) {
            engine::ImageNode tinted = image.get();
            tinted.colour = selection.tint;
            image.set_if_neq(tinted);
        }
    }
}

// Looks in the whole list, not just the shown tab, so OK stays enabled when the highlighted realm
// is on another tab. No highlight, a name no longer listed or a realm that is down disables it.
void refresh_ok(const Realms& realms, ListNodes& list) {
    const quarnel_protocol::RealmInfo* r = realm_named(realms, realms.highlight);
    const bool disabled = !r || is_down(*r);
    for (auto [state] : list.ok) set_disabled(state, disabled);
}

}  // namespace

// Must split the types as realm_type_is_pvp() and realm_type_is_rp() do in realms.cpp: 1, 3 and 5
// are PvP, 6 and 7 RP, 8 both. If the two differ, sorting by Type no longer groups rows by the
// label they show. Any other type reads as normal.
CellLook type_look(uint32_t realm_type) {
    switch (realm_type) {
        case 1:
        case 3:
        case 5: return {"PVP_PARENTHESES", palette::kRed};
        case 6:
        case 7: return {"RP_PARENTHESES", palette::kGreen};
        case 8: return {"RPPVP_PARENTHESES", palette::kYellow};
        default: return {"GAMETYPE_NORMAL", palette::kYellow};
    }
}

// Down wins over each load class. load_class() itself does not look at that flag, so the Load
// column sorts such a realm by its other flags and its population. The default case takes class 0.
CellLook load_look(const quarnel_protocol::RealmInfo& realm, LoadStats stats) {
    if (is_down(realm)) return {"REALM_DOWN", palette::kGrey};
    switch (load_class(realm, stats)) {
        case -3: return {"LOAD_RECOMMENDED", palette::kBlue};
        case -2: return {"LOAD_NEW", palette::kGreen};
        case -1: return {"LOAD_LOW", palette::kGreen};
        case 1: return {"LOAD_HIGH", palette::kRed};
        case 2: return {"LOAD_FULL", palette::kRed};
        default: return {"LOAD_MEDIUM", palette::kYellow};
    }
}

// The order of the tests is the precedence: down, then the red flag, then lit, then whether there
// are characters. A realm with 3 characters is green and turns white when lit; with the red flag
// it goes from red to light red instead.
glm::vec4 name_colour(const quarnel_protocol::RealmInfo& realm, bool lit) {
    if (is_down(realm)) return palette::kGrey;
    if (realm.flags & kRealmRed) return lit ? palette::kLightRed : palette::kRed;
    if (lit) return palette::kWhite;
    return realm.characters > 0 ? palette::kGreen : palette::kGold;
}

// One filled category leaves nothing to switch between, so fewer than two names count as no tabs.
// The count is not capped at kMaxTabs, though spawn_tabs() builds just that many buttons.
size_t visible_tabs(const Realms& realms) {
    if (!realms.categories) return 0;
    const size_t names = realms.tabs().size();
    return names >= 2 ? names : 0;
}

// --- builders ------------------------------------------------------------------------------------

Entity spawn_screen(const Builder& b, bool with_art) {
    // The scale goes into every size below and is also stored in RealmListUi with `with_art`.
    // drive_screen() compares both to tell whether this tree still fits, so a tree is replaced
    // rather than rescaled.
    const float k = b.scale;
    Node full;
    full.width = full.height = Val::percent(100);
    full.justify = engine::JustifyContent::Center;
    full.align = engine::AlignItems::Center;
    // A button, so that clicks on the dim stop here and never reach the screen below.
    const Entity root = b.commands
                            .spawn(full, engine::BackgroundColor{glm::vec4(0.0f, 0.0f, 0.0f, 0.75f)},
                                   engine::GlobalZIndex{kRealmDialogZ}, engine::Button{}, engine::Interaction::None,
                                   RealmListUi{k, with_art})
                            .id();
    Node panel_node;
    // 640 by 512 is the area the six tiles of spawn_plate() cover.
    panel_node.width = Val::px(640 * k);
    panel_node.height = Val::px(512 * k);
    panel_node.left = Val::px(24 * k);
    const Entity panel = b.commands.spawn(panel_node, engine::ChildOf{root}).id();

    // Spawned from back to front: the plate comes first, and the selection bar before the rows
    // whose text it lies behind.
    spawn_plate(b, panel, with_art);
    spawn_header(b, panel);
    spawn_close(b, panel);
    spawn_sort_headers(b, panel);
    spawn_tabs(b, panel);
    spawn_highlight(b, panel);
    // All the slots are built however short the list is, as the list can grow while the dialog
    // stays open; refresh_row_buttons() hides the spare ones.
    for (size_t slot = 0; slot < kVisibleRows; ++slot) spawn_row(b, panel, slot);
    const Entity ok = placed_button(b, panel, RealmAction::ok(), "OKAY", 352, 464);
    // The marker by which refresh_ok() finds this button. Cancel has none, so refreshing never
    // disables it.
    b.commands.entity(ok).insert(OkButton{});
    placed_button(b, panel, RealmAction::cancel(), "CANCEL", 469, 464);
    return root;
}

// Falls back to the plain plate both when the caller asks for no art and when the frame is absent,
// so the frame is read only once it is known to exist.
void spawn_plate(const Builder& b, Entity panel, bool with_art) {
    const float k = b.scale;
    if (!with_art || !b.art.help_frame) {
        b.commands.spawn(cover(), engine::BackgroundColor{kPlainPlate}, engine::ChildOf{panel});
        return;
    }
    const glue::art::HelpFrameArt& frame = *b.art.help_frame;
    struct Tile {
        const engine::Handle<engine::Image>* image;
        float left, top, width;
    };
    // Two rows 256 high with columns of 256, 256 and 128, which add up to 640 by 512. The image
    // pointers refer into `b.art` and are used only within this call.
    const std::array<Tile, 6> tiles = {{{&frame.top_left.image, 0, 0, 256},
                                        {&frame.top.image, 256, 0, 256},
                                        {&frame.top_right.image, 512, 0, 128},
                                        {&frame.bottom_left, 0, 256, 256},
                                        {&frame.bottom, 256, 256, 256},
                                        {&frame.bottom_right, 512, 256, 128}}};
    for (const Tile& t : tiles)
        b.commands.spawn(image_of(*t.image), placed(t.left, t.top, t.width, 256, k), engine::ChildOf{panel});
}

void spawn_header(const Builder& b, Entity panel) {
    const float k = b.scale;
    // The negative top lifts the header 12 units above the panel's edge. The node is made even
    // without art, because the title hangs from it.
    const Entity header = b.commands.spawn(placed(180, -12, 256, 64, k), engine::ChildOf{panel}).id();
    if (b.art.dialog_header) b.commands.entity(header).insert(image_of(b.art.dialog_header->image));
    Node title;
    title.position = engine::PositionType::Absolute;
    title.left = Val::px(0);
    title.top = Val::px(14 * k);
    title.width = Val::percent(100);
    title.justify = engine::JustifyContent::Center;
    const std::string caption = b.text("SERVER_SELECTION");
    glue::widgets::outlined_text_centered(b.commands, header, title, std::tuple<>(),
                                          GlueTextSpec{caption, palette::kGold, 12, false}, b.font, k);
}

void spawn_close(const Builder& b, Entity panel) {
    Node n = placed(566, 3, 32, 32, b.scale);
    n.justify = engine::JustifyContent::Center;
    n.align = engine::AlignItems::Center;
    auto button = b.commands.spawn(n, engine::Button{}, engine::Interaction::None, RealmAction::close(),
                                   engine::ChildOf{panel});
    // Without art the button shows a letter and returns early, as the images and the highlight
    // overlay both come from `b.art.close`.
    if (!b.art.close) {
        glue::widgets::outlined_text_centered(b.commands, button.id(), Node{}, std::tuple<>(),
                                              GlueTextSpec{"X", palette::kGold, 14, false}, b.font, b.scale);
        return;
    }
    // Starts on the raised image; ArtSwap holds both states for the glue systems to switch
    // between.
    button.insert(image_of(b.art.close->up)).insert(glue::widgets::ArtSwap{b.art.close->up, b.art.close->down});
    spawn_hover_highlight(b, button.id(), b.art.close->highlight);
}

void spawn_sort_headers(const Builder& b, Entity panel) {
    struct Header {
        std::string_view key;
        float left, width;
        SortColumn column;
    };
    // Each column starts where the one before it ends: 21 + 223 = 244, 244 + 80 = 324, 324 + 110 =
    // 434. A change to one width has to move the columns after it. The screen order differs from
    // the numbering of SortColumn, so the column is stored with each header.
    constexpr Header kHeaders[] = {{"REALM_NAME", 21, 223, SortColumn::Name},
                                   {"REALM_TYPE", 244, 80, SortColumn::Type},
                                   {"REALM_CHARACTERS", 324, 110, SortColumn::Characters},
                                   {"REALM_LOAD", 434, 144, SortColumn::Load}};
    const float k = b.scale;
    for (const Header& h : kHeaders) {
        const Entity header = b.commands
                                  .spawn(placed(h.left, 31, h.width, 19, k), engine::Button{}, engine::Interaction::None,
                                         RealmAction::sort_by(h.column), engine::ChildOf{panel})
                                  .id();
        if (b.art.column_tabs) spawn_header_art(b, header, *b.art.column_tabs);
        spawn_hover_highlight(b, header, b.art.tab_hilight);
        // Header labels are written here and not by refresh_list(), so they keep this text until
        // the tree is rebuilt.
        const std::string label = b.text(h.key);
        // Starts 8 units in and is 8 narrower, so the label still ends at the header's right edge.
        glue::widgets::outlined_text(b.commands, header, cell_node(8, h.width - 8, k), std::tuple<>(),
                                     GlueTextSpec{label, palette::kWhite, 12, false}, b.font, k);
    }
}

void spawn_tabs(const Builder& b, Entity panel) {
    const float k = b.scale;
    // The strip has a place and a height but no width, since the tabs take theirs from their
    // labels plus 20 units of padding on either side.
    Node strip;
    strip.position = engine::PositionType::Absolute;
    strip.left = Val::px(11 * k);
    strip.top = Val::px(495 * k);
    strip.height = Val::px(32 * k);
    const Entity row = b.commands.spawn(strip, engine::ChildOf{panel}).id();
    // Tabs count from 1, as Realms::tab does. They start hidden with empty labels, and
    // refresh_tabs() shows and names those in use through TabOf.
    for (size_t tab = 1; tab <= kMaxTabs; ++tab) {
        Node n;
        n.height = Val::px(32 * k);
        n.padding = engine::UiRect{Val::px(20 * k), Val::px(20 * k), Val::px(0), Val::px(0)};
        n.align = engine::AlignItems::Center;
        // Each tab tucks its left edge under its neighbour's right one.
        if (tab > 1) n.margin.left = Val::px(-15 * k);
        const Entity button = b.commands
                                  .spawn(n, engine::Button{}, engine::Interaction::None, glue::widgets::GlueDisabled{false},
                                         TabOf{tab}, RealmAction::tab_number(tab), engine::Visibility::Hidden,
                                         engine::ChildOf{row})
                                  .id();
        // The active art starts hidden and the inactive one visible, the look of a tab that is not
        // current; refresh_tabs() then swaps them for the current tab.
        if (b.art.realm_tab_active)
            b.commands.spawn(image_of(b.art.realm_tab_active->image), cover(), TabArt{true}, TabOf{tab},
                             engine::Visibility::Hidden, engine::ChildOf{button});
        if (b.art.realm_tab_inactive)
            b.commands.spawn(image_of(b.art.realm_tab_inactive->image), cover(), TabArt{false}, TabOf{tab},
                             engine::Visibility::Inherited, engine::ChildOf{button});
        spawn_hover_highlight(b, button, b.art.tab_hilight);
        glue::widgets::outlined_text(b.commands, button, Node{}, std::tuple<>(), GlueTextSpec{"", palette::kGold, 12, false},
                                     b.font, k, TabOf{tab});
    }
}

// Starts hidden on the first row. From then on refresh_bar() shows it, moves it and, when it has
// an image, tints it.
void spawn_highlight(const Builder& b, Entity panel) {
    engine::ImageNode bar;
    if (b.art.title_hilight) {
        bar = image_of(*b.art.title_hilight);
    } else {
        // The image handle is left unset here, and refresh_bar() reads that as a sign to leave the
        // colour alone.
        bar.colour = kPlainBar;
    }
    b.commands.spawn(placed(22, kRowTop, 557, 16, b.scale), std::move(bar), RowHighlight{}, engine::Visibility::Hidden,
                     engine::ChildOf{panel});
}

void spawn_row(const Builder& b, Entity panel, size_t slot) {
    struct Cell {
        Column column;
        float left, width, size;
    };
    // The left edges count from the row, which itself starts at 22 in the panel. Type thus lies at
    // 257, Characters at 358 and Load at 440, each within its header's span (244 to 324, 324 to
    // 434, 434 to 578).
    constexpr Cell kCells[] = {{Column::Name, 5, 220, 15},
                               {Column::Type, 235, 50, 12},
                               {Column::Characters, 336, 32, 12},
                               {Column::Load, 418, 115, 12}};
    const float k = b.scale;
    const Entity row = b.commands
                           .spawn(placed(22, kRowTop + kRowPitch * float(slot), 512, 16, k), engine::Button{},
                                  engine::Interaction::None, RealmAction::row(slot), RowOf{slot}, engine::ChildOf{panel})
                           .id();
    // Each text carries both its slot and its column, the pair refresh_cells() needs to know what
    // to write there. It stays empty until the first refresh.
    for (const Cell& c : kCells)
        glue::widgets::outlined_text(b.commands, row, cell_node(c.left, c.width, k), std::tuple<>(),
                                     GlueTextSpec{"", palette::kGold, c.size, false}, b.font, k, RowOf{slot}, c.column);
}

// --- systems -------------------------------------------------------------------------------------

void drive_screen(engine::Commands commands, ScreenSources in, ArtSources art) {
    const Realms& realms = in.realms.get();
    if (!realms.is_open) {
        // Closing removes the tree instead of hiding it, so opening again builds from the current
        // scale and art.
        for (auto [root, ui] : in.roots) {
            auto tree = commands.entity(root);
            engine::despawn_recursive(tree);
        }
        return;
    }
    // Loading needs all three asset stores. While one is absent the step is passed over and tried
    // again on the next run; once loaded, the art is no longer opened for editing here.
    if (art.assets && art.images && art.overlays && !art.art.get().loaded)
        art.art.edit().ensure_loaded((*art.assets).edit(), (*art.images).edit(), (*art.overlays).edit());
    // The frame alone stands for the panel art; the other pieces are tested one by one where they
    // are used.
    const bool art_present = art.art.get().help_frame.has_value();
    const float scale = glue::dialog::dialog_scale(primary_window(in.windows));

    bool kept = false;
    for (auto [root, ui] : in.roots) {
        // Keeps the first root that has the present scale and is not a plain one that art has
        // since arrived for. A root built with art stays even if the art is gone.
        const bool current = !kept && ui.scale == scale && (ui.with_art || !art_present);
        if (current) {
            kept = true;
            continue;
        }
        // A resize, a late arrival of the art or a stray second root.
        auto tree = commands.entity(root);
        engine::despawn_recursive(tree);
    }
    // A root despawned above for a new scale falls through to the build below, so its replacement
    // is normally made in the same run.
    if (kept) return;
    // Without the art the dialog waits a moment for it; without a clock there is nothing to wait by.
    const bool waited = !in.time || (*in.time)->elapsed_secs_f64() > kArtGraceSeconds;
    // Nothing is remembered about the wait; the next run simply tests again.
    if (!art_present && !waited) return;
    const Builder b{commands, art.art.get(), strings_or_none(in.strings), std::string(kDialogFont), scale};
    spawn_screen(b, art_present);
}

void refresh_list(engine::Res<Realms> realms_res, engine::Option<engine::Res<glue_strings::GlueStrings>> strings,
                  glue::PrimaryWindows windows, ListNodes list, TabNodes tabs) {
    const Realms& realms = realms_res.get();
    if (!realms.is_open) return;
    refresh_tabs(realms, tabs);
    // Worked out once and shared, so that row buttons, cells and bar agree on the order; rows()
    // sorts afresh on each call.
    const std::vector<size_t> rows = realms.rows();
    // A highlight whose realm has left the list counts as no selection here, though Realms itself
    // is not changed.
    const std::optional<std::string> selected =
        realm_named(realms, realms.highlight) ? realms.highlight : std::optional<std::string>{};
    // The order matters: the buttons yield the hovered slot the cells need, and the cells yield
    // the selection the bar needs.
    const std::optional<size_t> hovered = refresh_row_buttons(realms, rows.size(), list);
    const Selection selection = refresh_cells(realms, rows, selected, hovered, strings_or_none(strings), list);
    refresh_bar(selection, glue::dialog::dialog_scale(primary_window(windows)), list);
    refresh_ok(realms, list);
}

}  // namespace quarnel_app::realm_select::screen
