// The character-creation screen's tree: built on entering the screen (after resetting the choice
// and pointing the preview at it), rebuilt whenever the interface scale changes, removed on leaving.
// Over the full-window preview stand the logo, the left tower (faction headers, race, gender and
// class buttons, the look dials, Randomize), the information panels, the name field with its status
// line, the rotation buttons, and Accept and Back. Every element that acts carries its CreateAction;
// every element whose content follows the choice carries its marker for the refresh.
#pragma once

#include <string>
#include <string_view>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/screens/char_create/selection.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::glue::art {
struct GlueArt;
}
namespace quarnel_app::glue_strings {
struct GlueStrings;
}
namespace quarnel_app::portrait {
struct PortraitImages;
}
namespace quarnel_app::portrait::glue_booth {
struct GluePreview;
}

namespace quarnel_app::char_create {

// On the screen's root; one root exists while the screen is shown.
struct CharCreateUi {
    float scale = 1;  // the interface scale the tree was built with
};

inline constexpr std::string_view kCreateFont = "mpq://Fonts/FRIZQT__.ttf";
inline constexpr std::string_view kNameFont = "mpq://Fonts/ARIALN.ttf";

// The primary window when there is exactly one.
[[nodiscard]] const engine::platform::Window* sole_primary(glue::PrimaryWindows& windows);
// The interface scale: the window's logical height over 768, at most 2.2 and not bounded below;
// 1 without a window.
[[nodiscard]] float create_scale(const engine::platform::Window* primary);

// Builds the whole tree: the root, the preview's drag layer and the glue canvas with the widgets.
// `portraits` and `strings` may be null (no preview image; every text in English).
void spawn_screen(engine::Commands& commands, const portrait::PortraitImages* portraits, const glue::art::GlueArt& art,
                  const glue_strings::GlueStrings* strings, const engine::platform::Window* primary);

// The left tower under `parent`: backing, frame, banners, faction headers, race, gender and class
// buttons, the five dials and Randomize.
void left_tower(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art,
                const std::string& font, float s, const glue_strings::GlueStrings& strings);
// The name label, the name field and the status line, centred near the bottom.
void name_cluster(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art,
                  const std::string& font, const std::string& name_font, float s,
                  const glue_strings::GlueStrings& strings);
// The two buttons that turn the model, bottom left.
void rotate_cluster(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art,
                    const std::string& font, float s);
// One look dial: its label frame, its label and its two arrows.
void dial_row(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art, const std::string& font,
              uint8_t dial, float s);

// What the tree is built from besides the art: the preview's image and the glue strings.
struct ScreenSources {
    engine::Option<engine::Res<portrait::PortraitImages>> portraits;
    engine::Option<engine::Res<glue_strings::GlueStrings>> strings;
    glue::PrimaryWindows windows;
    using bundle = engine::Bundle<decltype(portraits), decltype(strings), decltype(windows)>;
};
// The glue art and the stores its first load fills.
struct ArtLoad {
    engine::Option<engine::ResMut<glue::art::GlueArt>> art;
    engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> world_assets;
    engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images;
    engine::Option<engine::ResMut<engine::Assets<glue::add_material::AddUiMaterial>>> overlays;
    using bundle = engine::Bundle<decltype(art), decltype(world_assets), decltype(images), decltype(overlays)>;
};

// Entering the screen: the choice starts over (race 1, male, its first class, look 0, no name), the
// preview shows it in the race's scene turned to the starting yaw, the glue art is loaded when the
// game data is there, and the tree is built with whatever art that gave.
void enter_create(engine::Commands commands, engine::ResMut<CreateSelection> selection,
                  engine::Option<engine::Res<entities::CharCreate>> catalog,
                  engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview, ArtLoad art,
                  ScreenSources sources);

// Leaving the screen: the tree goes and the preview shows nothing (its yaw stays).
void exit_create(engine::Commands commands, engine::Query<engine::Entity, engine::With<CharCreateUi>> roots,
                 engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview);

// Every frame on the screen: a root built at another scale than the window's is replaced by a
// fresh tree. The choice lives in CreateSelection, so nothing is lost.
void rescale_screen(engine::Commands commands, engine::Query<engine::Entity, const CharCreateUi&> roots,
                    engine::Option<engine::Res<glue::art::GlueArt>> art, ScreenSources sources);

}  // namespace quarnel_app::char_create
