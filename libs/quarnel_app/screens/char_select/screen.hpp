// The character-select screen's tree: the markers and actions the refresh and the input find its
// widgets by, and the systems that reset the preview on entry, hide the screen under the loading
// cover and remove the screen on leaving the state.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/screens/char_select/delete_dialog.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"

namespace engine {
class FrameTime;
}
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
namespace quarnel_app::glue::dialog {
struct GlueDialog;
}
namespace quarnel_app::net {
struct DisconnectedMessage;
}
namespace quarnel_app::loading_screen {
struct LoadingScreen;
}

namespace quarnel_app::char_select::screen {

// On the screen's root; exactly one root exists while the screen is shown.
struct CharSelectUi {
    float scale = 1;         // the interface scale the tree was built with
    bool art_ready = false;  // the panel-button art was loaded when the tree was built
};

// What a character-select button does; `row` is used by Row only (0 to 9).
struct SelectAction {
    enum class Tag : uint8_t {
        ModelDrag = 0,
        Row = 1,
        EnterWorld = 2,
        Back = 3,
        Delete = 4,
        CreateNew = 5,
        ChangeRealm = 6,
        AddOns = 7,
        RotateLeft = 8,
        RotateRight = 9,
    };
    Tag tag = Tag::ModelDrag;
    uint32_t row = 0;

    static SelectAction of(Tag t) { return {t, 0}; }
    static SelectAction row_at(uint32_t i) { return {Tag::Row, i}; }
    bool operator==(const SelectAction&) const = default;
};

// One text line of a character row: 0 the name, 1 the level and class, 2 the zone.
struct RowText {
    uint32_t line = 0;
    uint32_t row = 0;
    bool operator==(const RowText&) const = default;
};
// The text under the preview that names the selected character.
struct SelectedName {};
// The text at the top of the character frame that names the realm.
struct RealmBanner {};

// The font every text of the screen is drawn in.
inline constexpr std::string_view kSelectFont = "mpq://Fonts/FRIZQT__.ttf";

// What materialize_screen does this frame with the root it found (none: no screen yet).
using SelectStep = glue::ScreenStep;
[[nodiscard]] SelectStep select_screen_step(const std::optional<CharSelectUi>& root, bool art_ready, float scale,
                                            double elapsed_secs);

// Builds the whole tree: the root filling the window, the preview layer, and the canvas with the
// logo, the name line, Enter World with the rotation arrows, Delete Character and Back, and the
// character frame (banner, Change Realm, ten hidden rows, Create New Character). AddOns is shown
// only when `addons_installed`. `primary` gives the interface scale (1 without a window).
void spawn_screen(engine::Commands& commands, const portrait::PortraitImages* portraits, const glue::art::GlueArt& art,
                  const engine::platform::Window* primary, const glue_strings::GlueStrings* strings,
                  bool addons_installed);

// The art the screen loads and draws with.
struct SelectArt {
    engine::ResMut<glue::art::GlueArt> art;
    engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> world_assets;
    engine::ResMut<engine::Assets<engine::Image>> images;
    engine::ResMut<engine::Assets<glue::add_material::AddUiMaterial>> overlays;
    engine::Option<engine::Res<portrait::PortraitImages>> portraits;
    using bundle = engine::Bundle<engine::ResMut<glue::art::GlueArt>, engine::Option<engine::ResMut<quarnel_assets::WorldAssets>>,
                                  engine::ResMut<engine::Assets<engine::Image>>,
                                  engine::ResMut<engine::Assets<glue::add_material::AddUiMaterial>>,
                                  engine::Option<engine::Res<portrait::PortraitImages>>>;
};

// Every frame in CharSelect: loads the glue art once the game data is there, then builds the tree,
// or despawns and rebuilds it when the scale changed or the art arrived after a build without it.
void materialize_screen(engine::Commands commands, engine::Query<engine::Entity, const CharSelectUi&> roots, SelectArt art,
                        engine::Option<engine::Res<glue_strings::GlueStrings>> strings, glue::PrimaryWindows windows,
                        engine::Res<engine::FrameTime> clock);

// On entering the character list: the model faces front again. Without the preview (no portrait
// plug-in) these systems leave it be.
void enter_select(engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview);

// Each screen root is hidden while the loading cover is up and inherits its parent's visibility
// otherwise; written only on a change.
void hide_under_world_cover(engine::Option<engine::Res<loading_screen::LoadingScreen>> cover,
                            engine::Query<engine::Mut<engine::Visibility>, engine::With<CharSelectUi>> roots);

// On leaving the character list: the tree goes, the preview shows nothing and an open glue dialog
// is dismissed, except the error box a lost connection opened on the way back to the login screen.
// The delete confirmation closes and its tree goes too.
void exit_select(engine::Commands commands, engine::Query<engine::Entity, engine::With<CharSelectUi>> roots,
                 engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview,
                 engine::Option<engine::ResMut<glue::dialog::GlueDialog>> dialog,
                 engine::MessageReader<net::DisconnectedMessage> disconnects,
                 engine::Option<engine::ResMut<delete_dialog::DeleteDialog>> deletion);

}  // namespace quarnel_app::char_select::screen
