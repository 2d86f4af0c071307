// The character-creation screen's plug-in: the selection resource, the screen built on entering
// the state (after the reset of the choice) and removed on leaving it, and the chain of the
// screen's rebuild on a new scale, input, model turning, name field and create results, run while
// the client state is CharCreate between the network stage and the glue drawing.
//
// Files:
//   selection  the selection, the actions and markers, and the pure rules of the screen
//   input      the input, turning, result and name-field systems
//   screen     the screen's tree: its building, rebuilding and removal
//   panels     the information panels on the right of the screen
//   refresh    the texts, icons, tints, highlights and scrolling that follow the selection
//   runs       the unattended runs switched on by the environment
//   plugin     this plug-in
// Systems, in order (Update, CharCreate only): rescale_screen, create_input, debug_auto_create,
// debug_pick, debug_shot, rotate_model, refresh_dynamic, refresh_name_box, refresh_hover,
// scroll_info, scroll_drive, scroll_visuals, create_result; debug_enter in every state. On
// entering CharCreate: enter_create; on leaving: exit_create.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::char_create {

struct CharCreatePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::char_create::CharCreatePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::char_create
