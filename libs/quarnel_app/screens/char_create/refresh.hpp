// Keeps the character-creation screen in step with the selection once it is built: the look dials'
// labels, the faction, race and class names and descriptions, the racial abilities, the race, class
// and faction icons, the faction tints, the facial-hair row, the class buttons the race has, the
// chosen buttons' highlight, the hover labels, Accept's disabled state, and the scrolling of the
// information panel (wheel, arrows, thumb) with its scroll-bar visuals.
//
// The values the screen shows are small pure functions of the selection (create_facts and the
// functions beside it); the systems find their nodes by the markers of selection.hpp and write only
// texts, images, colours, visibility, layout display and the scroll offset.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/char_create/selection.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/screens/glue_strings.hpp"

namespace quarnel_app::char_create {

// The vertical scroll of an InfoScroll node: logical pixels from the top of its content. The node
// interface has no scrolling of its own, so scroll_info gives every InfoScroll node one (at 0) and
// scroll_visuals moves the node's content up by it.
struct ScrollPosition {
    float y = 0;
    bool operator==(const ScrollPosition&) const = default;
};

enum class Faction : uint8_t { Alliance, Horde };

// Human, Dwarf, Night Elf and Gnome are Alliance; every other race id is Horde.
[[nodiscard]] Faction faction_of(uint8_t race);
// The race's file name in upper case; HUMAN without a catalog or an entry.
[[nodiscard]] std::string race_token(const Catalog* catalog, uint8_t race);
// WARRIOR, PALADIN, …; an id without a class reads as WARRIOR.
[[nodiscard]] std::string_view class_token(uint8_t class_id);
// The fixed English race name; "?" for an id without a race.
[[nodiscard]] std::string_view race_name(uint8_t race);
// The fixed English class name; "?" for an id without a class.
[[nodiscard]] std::string_view class_name(uint8_t class_id);

// Everything the refresh derives from the selection, computed afresh on each run.
struct CreateFacts {
    uint8_t race = 1, gender = 0, class_id = 1;
    Faction faction = Faction::Alliance;
    std::vector<uint8_t> classes;  // race_classes of the race
    std::string race_token, hair_token, facial_hair_token;
    [[nodiscard]] std::optional<uint8_t> class_in_slot(size_t slot) const;
};
[[nodiscard]] CreateFacts create_facts(const CreateSelection& selection, const Catalog* catalog);

// The text of a marked node; none for the name field's parts, which refresh_name_box paints.
[[nodiscard]] std::optional<std::string> dyn_text(const DynText& marker, const CreateFacts& facts,
                                                  const glue_strings::GlueStrings* strings);

// A cell of an icon sheet as fractions of the texture's width and height.
struct IconCell {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const IconCell&) const = default;
};
enum class IconSheet : uint8_t { Races, Classes, Factions };
struct IconPick {
    IconSheet sheet = IconSheet::Races;
    IconCell cell;
    bool operator==(const IconPick&) const = default;
};
// The race's cell on the 4 × 4 race sheet (female two rows lower); none for an id outside 1–8.
[[nodiscard]] std::optional<IconCell> race_cell(uint8_t race, uint8_t gender);
// The class's cell on the class sheet; none for an id without an icon.
[[nodiscard]] std::optional<IconCell> class_cell(uint8_t class_id);
// The faction's half of the emblem sheet.
[[nodiscard]] IconCell faction_cell(Faction faction);
// What a marked icon shows; none when the marker names a race or class without a cell.
[[nodiscard]] std::optional<IconPick> dyn_icon(const DynIcon& marker, const CreateFacts& facts);
// The cell in texels of a texture of `size` (width, height).
[[nodiscard]] engine::URect cell_texels(const IconCell& cell, glm::vec2 size);

// The faction's backdrop or accent colour with the given alpha, as the node interface takes it.
[[nodiscard]] glm::vec4 faction_colour(DynTint::Kind kind, Faction faction, float alpha);

// The height of a node's content in physical pixels: its displayed children from the top of the
// first to the bottom of the last, with the node's border and padding above and below; the node's
// own height when nothing is displayed in it.
[[nodiscard]] float content_height(const engine::ComputedNode& node, std::span<const engine::ComputedNode> children);
// How far the node scrolls, in logical pixels: the content beyond the node's height, at least 0.
[[nodiscard]] float max_scroll(const engine::ComputedNode& node, float content_height);
// The offset moved by `delta` and kept within 0 … limit.
[[nodiscard]] float scrolled(float offset, float delta, float limit);

// --- systems -------------------------------------------------------------------------------------

using Fresh = engine::Query<engine::Entity, engine::Or<engine::Added<DynText>, engine::Added<DynIcon>, engine::Added<DynTint>,
                                                       engine::Added<DialRow>, engine::Added<CreateAction>>>;
using DynTexts = engine::Query<const DynText&, engine::Mut<engine::Text>, engine::Opt<const engine::TextLayout>>;
using DynIcons = engine::Query<const DynIcon&, engine::Mut<engine::ImageNode>>;
using DynTints = engine::Query<const DynTint&, engine::Opt<engine::Mut<engine::ImageNode>>,
                               engine::Opt<engine::Mut<engine::BackgroundColor>>, engine::Without<DynIcon>>;
using DialRows = engine::Query<const DialRow&, engine::Mut<engine::Node>>;
using ClassButtons = engine::Query<const CreateAction&, engine::Mut<engine::Node>, engine::With<engine::Button>,
                                   engine::Without<DialRow>>;

struct DynamicSources {
    engine::Res<CreateSelection> selection;
    engine::Option<engine::Res<entities::CharCreate>> catalog;
    engine::Option<engine::Res<glue::art::GlueArt>> art;
    engine::Option<engine::Res<glue_strings::GlueStrings>> strings;
    Fresh fresh;
    using bundle = engine::Bundle<decltype(selection), decltype(catalog), decltype(art), decltype(strings), Fresh>;
};
struct DynamicNodes {
    DynTexts texts;
    DynIcons icons;
    DynTints tints;
    DialRows rows;
    ClassButtons class_buttons;
    using bundle = engine::Bundle<DynTexts, DynIcons, DynTints, DialRows, ClassButtons>;
};

// On frames where the selection changed or the screen was just built: the texts, icons, tints, the
// facial-hair row and the class buttons the race has.
void refresh_dynamic(DynamicSources sources, DynamicNodes nodes);

using ActionFlags = engine::Query<const CreateAction&, engine::Opt<engine::Mut<glue::widgets::LockHighlight>>,
                                  engine::Opt<engine::Mut<glue::widgets::GlueDisabled>>>;
using PlainButtons = engine::Query<const CreateAction&, engine::Opt<const engine::Interaction>,
                                   engine::Opt<engine::Mut<engine::BackgroundColor>>, engine::Opt<const glue::widgets::FallbackFace>,
                                   engine::Opt<const engine::Children>, engine::With<engine::Button>,
                                   engine::Without<glue::widgets::GlueBtn>>;
using HoverLabels = engine::Query<engine::Mut<engine::Visibility>, engine::With<glue::widgets::HoverLabel>,
                                  engine::Without<glue::widgets::Hilight>>;

// Every frame: locks the chosen race, gender and class buttons' highlight, lights the faces and
// labels of the chosen or hot art-less buttons, and greys Accept while a request is pending.
void refresh_hover(engine::Res<CreateSelection> selection, engine::Option<engine::Res<entities::CharCreate>> catalog,
                   engine::Option<engine::Res<glue::art::GlueArt>> art, ActionFlags flags, PlainButtons buttons,
                   HoverLabels labels);

// The scrolling nodes with what their maximum scroll is made of.
using InfoNodes = engine::Query<engine::Entity, const engine::ComputedNode&, engine::Mut<ScrollPosition>,
                                engine::Opt<const engine::Interaction>, engine::Opt<const engine::Children>,
                                engine::With<InfoScroll>>;
using InfoNodesWithout = engine::Query<engine::Entity, engine::With<InfoScroll>, engine::Without<ScrollPosition>>;
using LaidOut = engine::Query<const engine::ComputedNode&, engine::Without<InfoScroll>>;

// The wheel scrolls the hovered information panel, 24 logical pixels per line, upward for positive
// amounts; a panel without a scroll offset gets one.
void scroll_info(engine::Commands commands, engine::MessageReader<engine::platform::MouseWheel> wheels,
                 InfoNodesWithout bare, InfoNodes panels, LaidOut laid_out);

struct ScrollControls {
    engine::Option<engine::Res<engine::platform::InputState>> input;
    engine::Option<engine::Res<glue::GlueClicks>> clicks;
    engine::Query<engine::Entity, const ScrollArrow&> arrows;
    engine::Query<const ScrollThumb&, const engine::Interaction&> thumbs;
    using bundle = engine::Bundle<decltype(input), decltype(clicks), decltype(arrows), decltype(thumbs)>;
};
// Clicked arrows step their panel; a pressed thumb drags it, the thumb's span covering the content.
void scroll_drive(ScrollControls controls, InfoNodes panels, LaidOut laid_out);

using ArrowFaces = engine::Query<const ScrollArrow&, engine::Opt<const engine::Interaction>, engine::Mut<engine::ImageNode>,
                                 engine::Opt<engine::Mut<glue::widgets::GlueDisabled>>>;
using Thumbs = engine::Query<const ScrollThumb&, engine::Mut<engine::Node>>;
using Hides = engine::Query<const ScrollHides&, engine::Mut<engine::Visibility>, engine::Without<glue::widgets::Hilight>>;
using PanelContent = engine::Query<engine::Mut<engine::Node>, engine::Without<ScrollThumb>, engine::Without<InfoScroll>>;

struct ScrollParts {
    ArrowFaces arrows;
    Thumbs thumbs;
    Hides hides;
    PanelContent content;
    using bundle = engine::Bundle<ArrowFaces, Thumbs, Hides, PanelContent>;
};
// Moves each panel's content up by its offset; with the scroll-bar art, enables each arrow while it
// can scroll further, moves the thumb along its span and shows the bar only while there is
// something to scroll.
void scroll_visuals(engine::Option<engine::Res<glue::art::GlueArt>> art, InfoNodes panels, LaidOut laid_out,
                    ScrollParts parts);

}  // namespace quarnel_app::char_create
