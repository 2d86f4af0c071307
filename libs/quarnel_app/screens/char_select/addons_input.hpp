// The addon list's input and refresh: clicks on the panel's nodes, Escape and Enter, the wheel and
// drags on the scroll band change the AddonsPanel state; the "Load out of date AddOns" box follows
// the setting "checkAddonVersion"; Okay saves and closes, Cancel closes; the tree is rebuilt when
// the state or the interface scale changes, and the tooltips follow the pointer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/char_select/addons.hpp"
#include "quarnel_app/screens/char_select/addons_panel.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/game/sound/glue.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::char_select::addons {

inline constexpr std::string_view kPickSound = "igMainMenuOptionCheckBoxOn";
inline constexpr std::string_view kOkaySound = "gsLoginChangeRealmOK";
inline constexpr std::string_view kCancelSound = "gsLoginChangeRealmCancel";
inline constexpr std::string_view kVersionSetting = "checkAddonVersion";

// The interface scale the panel is built at: the logical window height over 768, at most 2.2;
// 1 without a window (a zero or non-finite scale factor counts as 1).
[[nodiscard]] float panel_scale(const engine::platform::Window* primary);

// The value a click on the force-load box writes: "1" when the current value reads as the number
// zero, "0" otherwise (also for no value or no number).
[[nodiscard]] std::string flipped_version_value(const std::optional<std::string>& current);

// What the frame's clicks asked for beyond the edits they made at once.
struct ClickNotes {
    bool confirm = false, cancel = false;
};

// One clicked node's action (the band excepted): edits, scrolling and view changes on the panel,
// the setting write of the force-load box, and the sounds.
void apply_click(AddonsPanel& panel, const AddonsAction& action, cvars::Cvars* settings, ClickNotes& notes,
                 std::vector<sound::glue::GlueSound>& sounds);

// Moves `scroll` by `delta` rows inside 0 … max_scroll; sets `dirty` when it moved.
void scroll_by(AddonsPanel& panel, int delta);

// One row per wheel message with a vertical amount, whatever its size: up scrolls towards the top.
void apply_wheel(AddonsPanel& panel, std::span<const engine::platform::MouseWheel> wheels);

// The band drag of one frame. `pointer` is the cursor's height over the band (0 its top edge, 1 its
// bottom), none without a cursor over the window or a single band; `held` the left button;
// `band_pressed` a press on the band that began this frame.
void apply_drag(AddonsPanel& panel, std::optional<float> pointer, bool held, bool band_pressed);

// The height of `cursor` (physical pixels) over the node's rectangle as a fraction of its height;
// none when the node's on-screen map cannot be inverted (no height, a singular transform).
[[nodiscard]] std::optional<float> band_fraction(glm::dvec2 cursor, const engine::ComputedNode& node,
                                                 const engine::UiGlobalTransform* drawn);

struct AddonsInputs {
    engine::Res<glue::art::GlueArt> art;
    engine::Option<engine::Res<glue_strings::GlueStrings>> strings;
    engine::Option<engine::NonSend<ui_script::InstalledHost>> script;
    engine::Option<engine::ResMut<cvars::Cvars>> settings;
    engine::Option<engine::Res<engine::platform::InputState>> input;
    engine::MessageReader<engine::platform::MouseWheel> wheels;
    engine::Option<engine::Res<glue::GlueClicks>> clicks;
    glue::PrimaryWindows windows;
    using bundle = engine::Bundle<engine::Res<glue::art::GlueArt>, decltype(strings), decltype(script), decltype(settings),
                                  decltype(input), decltype(wheels), decltype(clicks), glue::PrimaryWindows>;
};

struct AddonsNodes {
    engine::Query<engine::Entity, const AddonsAction&, const engine::Interaction&> actions;
    // The band's interaction when it changed since the last run.
    engine::Query<const engine::Interaction&, engine::With<ScrollBand>, engine::Changed<engine::Interaction>> band_changes;
    engine::Query<const engine::ComputedNode&, engine::Opt<const engine::UiGlobalTransform>, engine::With<ScrollBand>> bands;
    using bundle = engine::Bundle<decltype(actions), decltype(band_changes), decltype(bands)>;
};

// Every frame in CharSelect: runs the open addon list (see the top of this file) and removes its
// tree once the list is closed.
void drive_addons_panel(engine::Commands commands, engine::ResMut<AddonsPanel> panel, AddonsInputs in, AddonsNodes nodes,
                        engine::MessageWriter<sound::glue::GlueSound> sounds);

// On leaving the character list: an open list closes without saving and its tree goes with the
// screen, so that no layer is left over the next screen and the next visit starts closed.
void leave_addons_panel(engine::Commands commands, engine::ResMut<AddonsPanel> panel);

}  // namespace quarnel_app::char_select::addons
