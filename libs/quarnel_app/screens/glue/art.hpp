// Every texture the pre-game screens draw with: the served game's panel buttons, arrows,
// character-creation art, dialog and tooltip borders, scroll bars, check boxes and highlights, read
// from the mounted archives once, on first use, and only read afterwards. An entry that did not load
// stays empty and its users fall back (plain faces, no highlight, no border).
#pragma once

#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::glue::art {

using ImageHandle = engine::Handle<engine::Image>;
using OverlayHandle = engine::Handle<add_material::AddUiMaterial>;
using Image = std::optional<ImageHandle>;
using Overlay = std::optional<OverlayHandle>;
using EdgeSet = std::optional<backdrop::BackdropEdges>;

// An image with its pixel size (width, height), read from the decoded image at load time.
struct SizedImage {
    ImageHandle image;
    glm::vec2 size{0.0f};
};
using Sized = std::optional<SizedImage>;

// Each group is loaded as one value: empty unless its required members loaded; optional members
// are stored as empty when they are missing.

// Required: up.
struct ArrowArt {
    ImageHandle up;
    Image down;
    Overlay highlight;
};
// Required: all.
struct ScrollBtnArt {
    ImageHandle up, down, disabled;
    OverlayHandle highlight;
    glm::vec2 size{0.0f};  // of the up image
};
// Required: the two buttons and the knob.
struct ScrollArt {
    ScrollBtnArt up, down;
    SizedImage knob;
    Sized track_top;
    Sized trainer_bar;
};
// Required: the three images.
struct CheckboxArt {
    ImageHandle up, down, check;
    Overlay highlight;
};
// Required: all.
struct HelpFrameArt {
    SizedImage top_left, top, top_right;
    ImageHandle bottom_left, bottom, bottom_right;
};
// Required: the two images.
struct CloseBtnArt {
    ImageHandle up, down;
    Overlay highlight;
};

// The resource, inserted empty by the glue plug-in. Fields in load order.
struct GlueArt {
    Sized races, classes, gender, factions;
    Image banners;
    Overlay hilight;
    Image logo;
    std::optional<ArrowArt> arrow_left, arrow_right;
    Sized button_up, button_down, button_disabled;
    Overlay button_highlight;
    Image tower_bg;
    Sized tower_border;
    Image icon_shadow;
    Sized label_frame;
    Image rotate_up, rotate_down;
    Overlay mouse_hilight;
    EdgeSet text_panel_edges, glue_tooltip_edges;
    Image tooltip_bg;
    std::optional<ScrollArt> scroll;
    Overlay select_hilight;
    EdgeSet dialog_edges;
    Image dialog_bg, dialog_alert;
    Sized chat_input_left, chat_input_right;
    Image publisher_logo;
    std::optional<CheckboxArt> check;
    // The addon-list set.
    std::optional<HelpFrameArt> help_frame;
    Sized dialog_header;
    std::optional<CloseBtnArt> close;
    Image drop_arrow_up, drop_arrow_down;
    Overlay quest_hilight;
    Image title_hilight, grey_check;
    EdgeSet tooltip_edges;
    Sized scroll_track, column_tabs;
    Overlay tab_hilight;
    Sized sort_arrow, realm_tab_active, realm_tab_inactive;
    // Set by the first ensure_loaded, so a failed load is never retried.
    bool loaded = false;

    // Loads the whole set on the first call (synchronously: sizes are known when it returns) and
    // returns at once on every later call.
    void ensure_loaded(quarnel_assets::WorldAssets& assets, engine::Assets<engine::Image>& images,
                       engine::Assets<add_material::AddUiMaterial>& overlays);
};

// The texture with its pixel size, or none (and the handle released) when it is missing or not in
// the image store.
Sized sized(std::string_view path, quarnel_assets::WorldAssets& assets, engine::Assets<engine::Image>& images);

// An additive highlight showing the part (left, right, top, bottom) of the texture, in the served
// game's texture coordinates; none when the texture is missing.
Overlay add_overlay(std::string_view path, float left, float right, float top, float bottom,
                    quarnel_assets::WorldAssets& assets, engine::Assets<engine::Image>& images,
                    engine::Assets<add_material::AddUiMaterial>& overlays);

// The glue arrow of direction "Left" or "Right", and the scroll button of "Up" or "Down".
std::optional<ArrowArt> arrow(std::string_view direction, quarnel_assets::WorldAssets& assets,
                              engine::Assets<engine::Image>& images,
                              engine::Assets<add_material::AddUiMaterial>& overlays);
std::optional<ScrollBtnArt> scroll_btn(std::string_view direction, quarnel_assets::WorldAssets& assets,
                                       engine::Assets<engine::Image>& images,
                                       engine::Assets<add_material::AddUiMaterial>& overlays);

// The pixel rectangle of a texture of the given size that the served game's coordinates (left,
// right, top, bottom, each 0…1) show; a mirrored pair still gives the smaller value as the minimum.
engine::URect tc_rect(float width, float height, float left, float right, float top, float bottom);

}  // namespace quarnel_app::glue::art
