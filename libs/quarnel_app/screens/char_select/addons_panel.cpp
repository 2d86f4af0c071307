/*
 * Builds the addon list's entities from an AddonsPanel in one pass and keeps no state of its own.
 * spawn_panel packs its arguments into a Build, spawns a dimmed root with a 640 by 512 panel in
 * it, and passes that panel to the spawn steps, which hang their pieces under it and read the
 * state without changing it. Positions are written in interface pixels and multiplied by the scale
 * s as a node is made. A node that reacts to clicks carries an AddonsAction, and that component is
 * what ties it to a meaning. Where an image is not loaded, a flat colour or a letter usually
 * stands in.
 */
#include "quarnel_app/screens/char_select/addons_panel.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/clip.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/screens/glue_strings.hpp"

namespace quarnel_app::char_select::addons {

namespace {

using engine::Entity;
using engine::Node;
using engine::Val;
namespace widgets = glue::widgets;
using widgets::GlueTextSpec;

// Black has the same components in linear and sRGB form, so this one skips the srgb conversion.
const glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.75f};
const glm::vec4 kPlainFrame = widgets::srgb(0.05f, 0.05f, 0.08f, 0.95f);
const glm::vec4 kPlainList = widgets::srgb(0.05f, 0.05f, 0.08f, 0.97f);
const glm::vec4 kPlainTooltip = widgets::srgb(0.09f, 0.09f, 0.19f, 0.95f);
// The colour of kPlainTooltip without its alpha: here it tints the background image, there it
// fills a box that has no image.
const glm::vec4 kTooltipTint = widgets::srgb(0.09f, 0.09f, 0.19f);
const glm::vec4 kPlainSquare = widgets::srgb(1.0f, 1.0f, 1.0f, 0.1f);
const glm::vec4 kWhite = widgets::kFaceWhite;
const glm::vec4 kGreyTint = widgets::srgb(0.5f, 0.5f, 0.5f);

// The colours in the panel state are sRGB components, so they pass through the conversion before
// they reach a node. A fourth component below 1 survives as the alpha.
glm::vec4 node_colour(glm::vec4 c) { return widgets::srgb(c.r, c.g, c.b, c.a); }

// An absolutely placed node at (left, top) inside its parent, width × height, all times s; a
// negative width or height leaves that side automatic.
Node placed(float left, float top, float width, float height, float s) {
    Node n = widgets::absolute_node();
    n.left = Val::px(left * s);
    n.top = Val::px(top * s);
    // Zero is a real size here; a negative one, such as the -1 the labels pass, leaves the node to
    // fit its content. With s at 1.5, placed(37, 80, 520, 16) gives left 55.5, top 120, width 780
    // and height 24.
    if (width >= 0) n.width = Val::px(width * s);
    if (height >= 0) n.height = Val::px(height * s);
    return n;
}

// Centres across the main axis, which means vertically while the node lays its children out in a
// row. It shows an effect when the node is taller than its content, so the callers give a height.
Node vcentred(Node n) {
    n.align = engine::AlignItems::Center;
    return n;
}

// Without `rect` the whole image is drawn, and the default white tint leaves its colours as they
// are.
engine::ImageNode image_of(const engine::Handle<engine::Image>& image, std::optional<engine::URect> rect = std::nullopt,
                           glm::vec4 tint = kWhite) {
    engine::ImageNode node = widgets::white_image(image);
    node.rect = rect;
    node.colour = tint;
    return node;
}

// The part (u0…u1, v0…v1) of an image of known size.
engine::URect part_of(const glue::art::SizedImage& image, float u0, float u1, float v0, float v1) {
    // The fractions need the image's real size to become a pixel rectangle, which is why partly
    // drawn art is kept as a SizedImage and not as a bare handle.
    return glue::art::tc_rect(image.size.x, image.size.y, u0, u1, v0, v1);
}

// The overlay starts hidden, so a freshly built button looks unlit. It covers the button as its
// child and leaves with it; an empty overlay adds nothing.
void hover_overlay(engine::Commands& commands, Entity button, const glue::art::Overlay& overlay) {
    if (!overlay) return;
    commands.spawn(widgets::Hilight{}, engine::MaterialNode<glue::add_material::AddUiMaterial>{*overlay},
                   widgets::cover_node(), engine::Visibility::Hidden, engine::ChildOf{button});
}

// The actions query in AddonsNodes asks for both AddonsAction and Interaction, so a node missing
// either would drop out of it. Starting at None keeps a rebuilt node from counting as pressed
// before the pointer has been looked at.
Entity clickable(engine::Commands& commands, Entity parent, Node node, AddonsAction action) {
    return commands.spawn(std::move(node), engine::Button{}, engine::Interaction::None, action, engine::ChildOf{parent}).id();
}

// Everything the builder's steps share.
struct Build {
    // These are references to the arguments of spawn_panel, so a Build must not outlive that call.
    // `strings` may be null, and text() passes the null on to text_or.
    engine::Commands& commands;
    const glue::art::GlueArt& art;
    const glue_strings::GlueStrings* strings;
    const std::string& font;
    float s;

    // The result is an owned string. Callers hand it straight on as a string_view, which holds
    // until the end of that statement; a view of it kept in a variable would dangle.
    std::string text(std::string_view key, std::string_view fallback) const {
        return glue_strings::text_or(strings, key, fallback);
    }
    Entity under(Entity parent, Node node) const {
        return commands.spawn(std::move(node), engine::ChildOf{parent}).id();
    }
    void label(Entity parent, Node node, std::string_view text, glm::vec4 colour, float size) const {
        widgets::outlined_text(commands, parent, std::move(node), std::tuple<>(), GlueTextSpec{text, colour, size, false},
                               font, s);
    }
    // Overwrites the justify and align of the node it is given, so a caller's own values for these
    // two are lost.
    void centred_label(Entity parent, Node node, std::string_view text, glm::vec4 colour, float size) const {
        node.justify = engine::JustifyContent::Center;
        node.align = engine::AlignItems::Center;
        widgets::outlined_text_centered(commands, parent, std::move(node), std::tuple<>(),
                                        GlueTextSpec{text, colour, size, false}, font, s);
    }
};

void spawn_frame(const Build& b, Entity panel) {
    // Without the frame art one flat box covers the panel, and the extra band below is left out
    // with the pieces.
    if (!b.art.help_frame) {
        b.commands.spawn(widgets::cover_node(), engine::BackgroundColor{kPlainFrame}, engine::ChildOf{panel});
        return;
    }
    const glue::art::HelpFrameArt& f = *b.art.help_frame;
    struct Piece {
        const engine::Handle<engine::Image>* image;
        float left, top, width;
    };
    // Two rows of three pieces fill the panel exactly: 256 + 256 + 128 is 640 across, and 256 +
    // 256 is 512 down. The top pieces are SizedImages because parts of them are cut out again
    // below; the bottom ones are drawn whole and need just a handle.
    const std::array<Piece, 6> pieces = {{{&f.top_left.image, 0, 0, 256},
                                          {&f.top.image, 256, 0, 256},
                                          {&f.top_right.image, 512, 0, 128},
                                          {&f.bottom_left, 0, 256, 256},
                                          {&f.bottom, 256, 256, 256},
                                          {&f.bottom_right, 512, 256, 128}}};
    for (const Piece& p : pieces)
        b.commands.spawn(image_of(*p.image), placed(p.left, p.top, p.width, 256, b.s), engine::ChildOf{panel});
    // The band under the chooser repeats rows 31 to 60 of the top pieces.
    struct Band {
        const glue::art::SizedImage* image;
        float left, width;
    };
    // The bands lie on top of the upper pieces, so they are spawned after them. Rows 31 to 60 make
    // 29 rows drawn 29 high, so a 256-row image is not stretched; the band runs from 50 to 79 and
    // ends just above the first addon row at 80.
    const std::array<Band, 3> bands = {{{&f.top_left, 0, 256}, {&f.top, 256, 256}, {&f.top_right, 512, 128}}};
    for (const Band& band : bands)
        b.commands.spawn(image_of(band.image->image, part_of(*band.image, 0, 1, 31.0f / 256, 60.0f / 256)),
                         placed(band.left, 50, band.width, 29, b.s), engine::ChildOf{panel});
}

// The caption uses the same left edge and width as the header image, 180 and 256, so both centre
// on 308. The header starts 12 above the panel's top edge.
void spawn_title_and_close(const Build& b, Entity panel) {
    if (b.art.dialog_header)
        b.commands.spawn(image_of(b.art.dialog_header->image), placed(180, -12, 256, 64, b.s), engine::ChildOf{panel});
    b.centred_label(panel, placed(180, 2, 256, -1, b.s), b.text("ADDON_LIST", "AddOn List"), widgets::kGlueGold, 12);

    // Carries the same action as the Cancel button along the bottom, so both close the list in the
    // same way.
    const Entity close = clickable(b.commands, panel, placed(566, 3, 32, 32, b.s), AddonsAction::of(AddonsAction::Tag::Cancel));
    if (!b.art.close) {
        b.label(close, placed(10, 6, -1, -1, b.s), "X", widgets::kGlueGold, 14);
        return;
    }
    // The node already exists as a clickable, so the art is added to it afterwards. ArtSwap holds
    // the two images for the released and the pressed look, and the node starts with the released
    // one.
    b.commands.entity(close).insert(image_of(b.art.close->up)).insert(widgets::ArtSwap{b.art.close->up, b.art.close->down});
    hover_overlay(b.commands, close, b.art.close->highlight);
}

// The box and the arrow on it both carry the Chooser action, so either one works the unfolded
// list. The box keeps its 165 by 64 click area with or without the frame art.
void spawn_chooser(const Build& b, Entity panel, const AddonsPanel& state) {
    b.label(panel, placed(20, 24, -1, -1, b.s), b.text("CONFIGURE_MODS_FOR", "Configure Addons For:"), widgets::kGlueGold,
            12);
    const Entity box = clickable(b.commands, panel, placed(0, 21, 165, 64, b.s), AddonsAction::of(AddonsAction::Tag::Chooser));
    if (b.art.label_frame) {
        struct Slice {
            float left, width, u0, u1;
        };
        // The ends keep their width while the middle is stretched. On an image 128 wide the cuts
        // fall at 25 and 103, so the two ends are drawn 25 wide from 25 columns, and the 78
        // columns between them spread over 115. Together 25 + 115 + 25 fills the box's 165.
        constexpr std::array<Slice, 3> kSlices = {{{0, 25, 0.0f, 0.1953125f},
                                                   {25, 115, 0.1953125f, 0.8046875f},
                                                   {140, 25, 0.8046875f, 1.0f}}};
        for (const Slice& sl : kSlices)
            b.commands.spawn(image_of(b.art.label_frame->image, part_of(*b.art.label_frame, sl.u0, sl.u1, 0, 1)),
                             placed(sl.left, 0, sl.width, 64, b.s), engine::ChildOf{box});
    } else {
        b.commands.spawn(placed(10, 20, 145, 24, b.s), engine::BackgroundColor{kPlainSquare}, engine::ChildOf{box});
    }
    // The caption spans 10 to 122 and is pushed to its right end, so the name always stops 3 short
    // of the arrow at 125, however short it is.
    Node caption = vcentred(placed(10, 0, 112, 64, b.s));
    caption.justify = engine::JustifyContent::End;
    b.label(box, caption, state.view_name(b.strings), kWhite, 12);

    Node arrow_node = placed(125, 18, 24, 24, b.s);
    arrow_node.justify = engine::JustifyContent::Center;
    arrow_node.align = engine::AlignItems::Center;
    const Entity arrow = clickable(b.commands, box, arrow_node, AddonsAction::of(AddonsAction::Tag::Chooser));
    if (!b.art.drop_arrow_up) {
        b.centred_label(arrow, Node{}, "v", widgets::kGlueGold, 12);
        return;
    }
    b.commands.entity(arrow).insert(image_of(*b.art.drop_arrow_up));
    // The pressed image is optional by itself: without it the arrow keeps its released look when
    // pressed and still gets its hover overlay.
    if (b.art.drop_arrow_down) b.commands.entity(arrow).insert(widgets::ArtSwap{*b.art.drop_arrow_up, *b.art.drop_arrow_down});
    hover_overlay(b.commands, arrow, b.art.mouse_hilight);
}

// The box shows the opposite of the setting: checking versions means out of date addons are held
// back, so check_version true draws it unchecked and false draws it checked. The text beside it is
// a plain label; the box alone takes the click.
void spawn_force_load(const Build& b, Entity panel, const AddonsPanel& state) {
    checkbox_button(b.commands, panel, b.art, AddonsAction::of(AddonsAction::Tag::ForceLoad),
                    state.check_version ? BoxState::Unchecked : BoxState::Checked, placed(354, 42, 32, 32, b.s));
    b.label(panel, vcentred(placed(390, 42, -1, 32, b.s)), b.text("ADDON_FORCE_LOAD", "Load out of date AddOns"),
            widgets::kGlueGold, 12);
}

void spawn_rows(const Build& b, Entity panel, const AddonsPanel& state) {
    // An empty list, or a scroll at or past its end, shows no rows. Leaving here also spares
    // working out the verdicts.
    if (state.scroll >= state.rows.size()) return;
    // One verdict per addon of the whole list, worked out once before the loop. It is indexed by
    // the row in the list, not by the place on the page.
    const std::vector<addon_gate::Verdict> verdicts = state.verdicts();
    // The last page may be short, so the end is capped at the list's size: with 30 rows, scroll 11
    // shows rows 11 to 29, and scroll 0 shows rows 0 to 18.
    const size_t end = std::min<size_t>(state.rows.size(), size_t(state.scroll) + kShownRows);
    for (size_t a = state.scroll; a < end; ++a) {
        // The height follows the place on the page. Row 13 at scroll 11 is the third line and
        // lands at 80 + 2 × 20 = 120; the nineteenth line starts at 440 and its strip ends at 456,
        // above the bottom buttons at 464.
        const float y = 80.0f + 20.0f * float(a - state.scroll);
        // The actions store the row's index in the whole list, so whoever handles a click needs no
        // scroll position to find the addon.
        const uint32_t row = uint32_t(a);
        const ui_script::addons::InstalledAddOn& addon = state.rows[a];
        const Entity strip = clickable(b.commands, panel, placed(37, y, 520, 16, b.s), AddonsAction::row_strip(row));
        // A long title is cut at the edge of its box.
        widgets::outlined_text(b.commands, strip, vcentred(placed(42, 0, 220, 16, b.s)), std::tuple(engine::ClipChildren{}),
                               GlueTextSpec{addon.title ? *addon.title : addon.name, node_colour(state.title_colour(a)), 15,
                                            false},
                               b.font, b.s);
        // An addon whose verdict has no token gets no status text. The text starts at 292, clear
        // of the title box, which ends at 262.
        if (auto token = verdicts[a].token())
            b.label(strip, vcentred(placed(292, 0, -1, 16, b.s)), status_label(b.strings, *token), widgets::kGlueGold, 12);
        // The box is a child of the panel and not of the strip, so a click on it has its own
        // target, and it is spawned later so that it lies on top. Its 32 height starts 8 above the
        // 16 high strip, which puts both centres at y + 8.
        checkbox_button(b.commands, panel, b.art, AddonsAction::toggle(row), state.box_state(a), placed(42, y - 8, 32, 32, b.s));
    }
}

// The two buttons sit flush against the band: the upper one ends at 73 + 16 = 89, where the band
// begins, and the lower one starts at 447, which is 89 + kBandHeight.
void scroll_button(const Build& b, Entity panel, bool up) {
    const AddonsAction action = AddonsAction::of(up ? AddonsAction::Tag::ScrollUp : AddonsAction::Tag::ScrollDown);
    Node n = placed(565, up ? 73 : 447, 16, 16, b.s);
    n.justify = engine::JustifyContent::Center;
    n.align = engine::AlignItems::Center;
    const Entity button = clickable(b.commands, panel, n, action);
    if (!b.art.scroll) {
        b.commands.entity(button).insert(engine::BackgroundColor{kPlainSquare});
        b.centred_label(button, Node{}, up ? "-" : "+", widgets::kGlueGold, 11);
        return;
    }
    const glue::art::ScrollBtnArt& art = up ? b.art.scroll->up : b.art.scroll->down;
    // Keeps the middle half of the image in both directions and drops the margin around the arrow.
    // A 32 by 32 image gives 16 by 16, the size of the button.
    const engine::URect centre = glue::art::tc_rect(art.size.x, art.size.y, 0.25f, 0.75f, 0.25f, 0.75f);
    b.commands.entity(button).insert(image_of(art.up, centre));
    hover_overlay(b.commands, button, art.highlight);
}

void spawn_scroll_bar(const Build& b, Entity panel, const AddonsPanel& state) {
    // A list that fits on one page has nowhere to scroll to, so it gets neither track, buttons nor
    // band, and no ScrollBand exists for the drag code to find.
    if (state.rows.size() <= kShownRows) return;
    if (b.art.scroll_track) {
        const glue::art::SizedImage& track = *b.art.scroll_track;
        // The track is put together from three pieces that meet at 324 and 359 and end at 465,
        // enclosing both buttons. The first two come from the left column of the image, the last
        // from the right column, which holds the lower end.
        b.commands.spawn(image_of(track.image, part_of(track, 0, 0.484375f, 0, 1)), placed(557, 68, 31, 256, b.s),
                         engine::ChildOf{panel});
        b.commands.spawn(image_of(track.image, part_of(track, 0, 0.484375f, 0.75f, 1)), placed(557, 324, 31, 35, b.s),
                         engine::ChildOf{panel});
        b.commands.spawn(image_of(track.image, part_of(track, 0.515625f, 1, 0, 0.4140625f)),
                         placed(557, 359, 31, 106, b.s), engine::ChildOf{panel});
    }
    scroll_button(b, panel, true);
    scroll_button(b, panel, false);
    const Entity band = clickable(b.commands, panel, placed(565, 89, 16, kBandHeight, b.s), AddonsAction::of(AddonsAction::Tag::Band));
    // The marker is what the band queries in AddonsNodes look for. The node's rectangle turns the
    // pointer's height into a scroll position, so its size and kBandHeight must stay the same.
    b.commands.entity(band).insert(ScrollBand{});
    // As a child of the band the thumb is placed from the band's top. It carries no action of its
    // own. Its height of 16 plus the travel of 342 makes the band's 358, so at the last scroll
    // position it ends level with the band.
    const Entity thumb = b.under(band, placed(0, thumb_top(state.scroll, state.rows.size()), 16, kThumbHeight, b.s));
    if (b.art.scroll) {
        const glue::art::SizedImage& knob = b.art.scroll->knob;
        b.commands.entity(thumb).insert(image_of(knob.image, part_of(knob, 0.25f, 0.75f, 0.25f, 0.75f)));
    }
}

void spawn_bottom_buttons(const Build& b, Entity panel) {
    struct Bottom {
        AddonsAction::Tag tag;
        std::string_view key, fallback;
        float left, width;
        uint8_t variant;
    };
    constexpr std::array<Bottom, 4> kButtons = {{
        {AddonsAction::Tag::DisableAll, "DISABLE_ALL_ADDONS", "Disable All", 16, 160, 3},
        {AddonsAction::Tag::EnableAll, "ENABLE_ALL_ADDONS", "Enable All", 176, 160, 3},
        {AddonsAction::Tag::Okay, "OKAY", "Okay", 352, 125, 2},
        {AddonsAction::Tag::Cancel, "CANCEL", "Cancel", 469, 125, 2},
    }};
    for (const Bottom& k : kButtons) {
        // glue_button is given a size but no position, so a holder node places each button.
        const Entity holder = b.under(panel, placed(k.left, 464, k.width, 35, b.s));
        widgets::glue_button(b.commands, holder, b.art, b.font, AddonsAction::of(k.tag), b.text(k.key, k.fallback), k.width,
                             35, k.variant, b.s);
    }
}

void spawn_chooser_list(const Build& b, Entity panel, const AddonsPanel& state) {
    if (!state.chooser_open) return;
    // The catcher's position counts from the panel, whose place in the window varies. Starting one
    // window before the panel and spanning three covers the whole window wherever the panel stands
    // inside it.
    Node catcher = widgets::absolute_node();
    catcher.left = Val::vw(-100);
    catcher.top = Val::vh(-100);
    catcher.width = Val::vw(300);
    catcher.height = Val::vh(300);
    const Entity catcher_e = clickable(b.commands, panel, catcher, AddonsAction::of(AddonsAction::Tag::Chooser));
    // Above the panel and below the list, so a click beside the list lands here and counts as one
    // on the chooser, while the entries stay within reach. Equal or swapped z values would break
    // one of the two.
    b.commands.entity(catcher_e).insert(engine::GlobalZIndex{kCatcherZ});

    Node box = placed(8, 48, -1, -1, b.s);
    box.direction = engine::FlexDirection::Column;
    box.padding = engine::UiRect{Val::px(5 * b.s), Val::px(10 * b.s), Val::px(15 * b.s), Val::px(15 * b.s)};
    const Entity list = b.commands.spawn(box, engine::GlobalZIndex{kChooserListZ}, engine::ChildOf{panel}).id();
    if (b.art.dialog_bg && b.art.dialog_edges) {
        b.commands.spawn(glue::backdrop::tiled_bg_node(*b.art.dialog_bg, 32 * b.s, 1, kWhite),
                         widgets::inset_px(11 * b.s, 12 * b.s, 12 * b.s, 11 * b.s), engine::ChildOf{list});
        glue::backdrop::backdrop_border(b.commands, list, *b.art.dialog_edges, 32, kWhite);
    } else {
        b.commands.entity(list).insert(engine::BackgroundColor{kPlainList});
    }
    // Keeps every entry at least 120 wide: the entries stretch to the column's widest child.
    b.under(list, widgets::sized_node(120 * b.s, 0));

    // "All" comes first, then the characters in the order of state.characters. An entry's view
    // holds the index in that vector, so the second character becomes character(1) and stands on
    // the third line.
    std::vector<std::pair<AddonsView, std::string>> entries;
    entries.emplace_back(AddonsView::all(), b.text("ALL", "All"));
    for (size_t i = 0; i < state.characters.size(); ++i)
        entries.emplace_back(AddonsView::character(uint32_t(i)), state.characters[i]);
    for (const auto& [view, name] : entries) {
        // The entry sets no width and so takes the column's, which makes the full line clickable
        // and not just the name.
        Node entry;
        entry.height = Val::px(16 * b.s);
        entry.align = engine::AlignItems::Center;
        const Entity button = clickable(b.commands, list, entry, AddonsAction::pick(view));
        // Marks the view in use. The mark is 24 high in a line of 16, so it starts 4 above to stay
        // centred. Without the check art no entry is marked.
        if (view == state.view && b.art.check)
            b.commands.spawn(image_of(b.art.check->check), placed(0, -4, 24, 24, b.s), engine::ChildOf{button});
        Node text;
        // Set for marked and unmarked entries alike: it clears the 24 wide mark and keeps the
        // names in one column.
        text.margin.left = Val::px(27 * b.s);
        b.label(button, text, name, kWhite, 12);
        hover_overlay(b.commands, button, b.art.quest_hilight);
    }
}

}  // namespace

// The comparison comes before the subtraction because the sizes are unsigned and a short list
// would wrap round to a huge number. 30 rows give 11, while 19 or fewer give 0.
uint32_t max_scroll(size_t rows) { return rows > kShownRows ? uint32_t(rows - kShownRows) : 0; }

float thumb_top(uint32_t scroll, size_t rows) {
    // Also keeps the division below from dividing by zero, since max_scroll is 0 for such a list.
    if (rows <= kShownRows) return 0.0f;
    // A scroll beyond the end counts as the end, so the thumb stays in the band. With 30 rows,
    // scroll 5 gives 5 / 11 × 342, about 155.5, and scroll 40 gives 342.
    return float(std::min(scroll, max_scroll(rows))) / float(max_scroll(rows)) * kThumbTravel;
}

// The box itself shows the empty square, and the mark is a separate child over it. That way
// swapping the box's image on a press leaves the mark alone.
Entity checkbox_button(engine::Commands& commands, Entity parent, const glue::art::GlueArt& art, AddonsAction action,
                       BoxState state, Node layout) {
    const Entity box = clickable(commands, parent, std::move(layout), action);
    if (!art.check) {
        // Without art the colour alone tells the states apart: grey for unchecked, gold for
        // checked and a duller gold for partly.
        glm::vec4 plain = node_colour(kTitleGrey);
        if (state == BoxState::Checked) plain = node_colour(kTitleGold);
        if (state == BoxState::Partly) plain = widgets::srgb(0.75f, 0.64f, 0.25f);
        commands.entity(box).insert(engine::BackgroundColor{plain});
        return box;
    }
    const glue::art::CheckboxArt& check = *art.check;
    commands.entity(box).insert(image_of(check.up)).insert(widgets::ArtSwap{check.up, check.down});
    if (state == BoxState::Checked) {
        commands.spawn(image_of(check.check), widgets::cover_node(), engine::ChildOf{box});
    } else if (state == BoxState::Partly) {
        // Prefers the grey mark's own image and otherwise darkens the normal one to half, so a
        // partly checked box never looks like a fully checked one.
        const engine::ImageNode mark = art.grey_check ? image_of(*art.grey_check) : image_of(check.check, std::nullopt, kGreyTint);
        commands.spawn(mark, widgets::cover_node(), engine::ChildOf{box});
    }
    hover_overlay(commands, box, check.highlight);
    return box;
}

Entity spawn_tooltip(engine::Commands& commands, Entity row, const glue::art::GlueArt& art,
                     const glue_strings::GlueStrings* strings, const std::string& font,
                     const ui_script::addons::InstalledAddOn& addon, TooltipKind kind, bool partly, float s) {
    struct Line {
        std::string text;
        glm::vec4 colour;
        float size;
    };
    // The lines own their texts until the end of the function, since the specs made from them
    // below take views. Missing or empty notes, dependencies and address add no line. Dependencies
    // "A" and "B" read "Dependencies: A, B".
    std::vector<Line> lines;
    if (kind == TooltipKind::Details) {
        lines.push_back({addon.title ? *addon.title : addon.name, widgets::kGlueGold, 15});
        if (addon.notes && !addon.notes->empty()) lines.push_back({*addon.notes, kWhite, 12});
        if (!addon.dependencies.empty()) {
            std::string deps = glue_strings::text_or(strings, "ADDON_DEPENDENCIES", "Dependencies: ");
            for (size_t i = 0; i < addon.dependencies.size(); ++i) {
                if (i > 0) deps += ", ";
                deps += addon.dependencies[i];
            }
            lines.push_back({std::move(deps), widgets::kGlueGold, 12});
        }
        if (addon.url && !addon.url->empty()) lines.push_back({*addon.url, kWhite, 12});
    } else if (partly) {
        lines.push_back(
            {glue_strings::text_or(strings, "ENABLED_FOR_SOME", "This addon is only enabled for some characters."), kWhite, 12});
    }

    // Positions count from the hover strip: 220 wide from -234, the tooltip ends 14 to the left of
    // it. The height is left automatic and grows with the lines. Being a child of the strip, it
    // disappears when the panel tree is thrown away.
    Node n = placed(-234, 0, 220, -1, s);
    n.direction = engine::FlexDirection::Column;
    n.padding = engine::UiRect::all(Val::px(10 * s));
    n.row_gap = Val::px(2 * s);
    const Entity tip = commands.spawn(n, engine::GlobalZIndex{kTooltipZ}, engine::ChildOf{row}).id();
    if (art.tooltip_bg && art.tooltip_edges) {
        commands.spawn(image_of(*art.tooltip_bg, std::nullopt, kTooltipTint), widgets::inset_px(5 * s, 5 * s, 5 * s, 5 * s),
                       engine::ChildOf{tip});
        glue::backdrop::backdrop_border(commands, tip, *art.tooltip_edges, 16, kWhite);
    } else {
        commands.entity(tip).insert(engine::BackgroundColor{kPlainTooltip});
    }
    for (const Line& line : lines)
        widgets::outlined_text(commands, tip, Node{}, std::tuple<>(), GlueTextSpec{line.text, line.colour, line.size, true},
                               font, s);
    return tip;
}

Entity spawn_panel(engine::Commands& commands, const glue::art::GlueArt& art, const glue_strings::GlueStrings* strings,
                   const std::string& font, float s, const AddonsPanel& panel) {
    const Build b{commands, art, strings, font, s};
    Node full;
    full.width = full.height = Val::percent(100);
    full.justify = engine::JustifyContent::Center;
    full.align = engine::AlignItems::Center;
    // Blocks the pointer, so that nothing of the character list below lights up while the list is open.
    const Entity root = commands
                            .spawn(full, engine::BackgroundColor{kDim}, engine::GlobalZIndex{kAddonsZ},
                                   engine::FocusPolicy::Block, engine::Interaction::None, AddonsUi{})
                            .id();
    // The flex centring places the panel in the middle of the window, and `left` then shifts it 24
    // to the right.
    Node panel_node = widgets::sized_node(640 * s, 512 * s);
    panel_node.left = Val::px(24 * s);
    const Entity p = b.under(root, panel_node);

    // The frame goes first because the later pieces are drawn over it. The rows and the chooser
    // list may add nothing, depending on the state, so no step relies on what another one spawned.
    spawn_frame(b, p);
    spawn_title_and_close(b, p);
    spawn_chooser(b, p, panel);
    spawn_force_load(b, p, panel);
    spawn_rows(b, p, panel);
    spawn_scroll_bar(b, p, panel);
    spawn_bottom_buttons(b, p);
    spawn_chooser_list(b, p, panel);
    return root;
}

}  // namespace quarnel_app::char_select::addons
