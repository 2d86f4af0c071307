// The addon list's widget tree: a dimmed layer over the character list holding the framed panel
// with its title and close button, the character chooser, the "Load out of date AddOns" box, up to
// nineteen addon rows, a scroll bar for longer lists, the four buttons along the bottom, the
// unfolded chooser list and the tooltips over a row or a partly checked box. The tree is built from
// the AddonsPanel state and thrown away whole when that state changes; nothing is updated in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/char_select/addons.hpp"

namespace quarnel_app::glue::art {
struct GlueArt;
}
namespace quarnel_app::glue_strings {
struct GlueStrings;
}

namespace quarnel_app::char_select::addons {

// What a click on (or the hovering of) a node of the panel means. `row` is read by Toggle and Row,
// `view` by Pick.
struct AddonsAction {
    enum class Tag : uint8_t {
        Pick,
        Toggle,
        Row,
        EnableAll,
        DisableAll,
        Okay,
        Cancel,
        ScrollUp,
        ScrollDown,
        Band,
        Chooser,
        ForceLoad,
    };
    Tag tag = Tag::Okay;
    uint32_t row = 0;
    AddonsView view;

    static AddonsAction of(Tag t) { return {t, 0, {}}; }
    static AddonsAction pick(AddonsView v) { return {Tag::Pick, 0, v}; }
    static AddonsAction toggle(uint32_t row) { return {Tag::Toggle, row, {}}; }
    static AddonsAction row_strip(uint32_t row) { return {Tag::Row, row, {}}; }
    bool operator==(const AddonsAction&) const = default;
};

// The scroll band: its on-screen rectangle maps the pointer to a scroll position.
struct ScrollBand {};
// The root of the panel tree.
struct AddonsUi {};

// The rows one page shows; a longer list gets the scroll bar.
inline constexpr uint32_t kShownRows = 19;
// The scroll band's height, the thumb's height and the thumb's travel, in interface pixels.
inline constexpr float kBandHeight = 358.0f;
inline constexpr float kThumbHeight = 16.0f;
inline constexpr float kThumbTravel = 342.0f;

// The global draw order of the layer, the chooser's click-catcher, its list and the tooltips.
inline constexpr int32_t kAddonsZ = 1200;
inline constexpr int32_t kCatcherZ = 1205;
inline constexpr int32_t kChooserListZ = 1210;
inline constexpr int32_t kTooltipZ = 1220;

inline constexpr std::string_view kAddonsFont = "mpq://Fonts/FRIZQT__.ttf";

// The last scroll index that still fills a page: 0 for a list of one page or less.
[[nodiscard]] uint32_t max_scroll(size_t rows);
// The thumb's top inside the band in interface pixels: 0 … kThumbTravel.
[[nodiscard]] float thumb_top(uint32_t scroll, size_t rows);

// Builds the whole tree at scale `s` and answers its root (marked AddonsUi). `strings` may be null:
// the built-in texts are used.
engine::Entity spawn_panel(engine::Commands& commands, const glue::art::GlueArt& art,
                           const glue_strings::GlueStrings* strings, const std::string& font, float s,
                           const AddonsPanel& panel);

// One check box under `parent` at `layout` (already scaled), carrying `action`, drawn for `state`:
// the check-box art when it is loaded, else a plain square coloured by state.
engine::Entity checkbox_button(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art,
                               AddonsAction action, BoxState state, engine::Node layout);

// A tooltip under the row's hover strip `row`, left of the panel: the addon's details, or (with
// `partly`) the note on a box enabled for some characters only. Answers the tooltip's entity.
engine::Entity spawn_tooltip(engine::Commands& commands, engine::Entity row, const glue::art::GlueArt& art,
                             const glue_strings::GlueStrings* strings, const std::string& font,
                             const ui_script::addons::InstalledAddOn& addon, TooltipKind kind, bool partly, float s);

}  // namespace quarnel_app::char_select::addons
