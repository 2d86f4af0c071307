// The character-creation screen's plug-in: the selection resource, the reset on entering the
// screen, and the chain of the screen's input, model turning, name field and create results, run
// while the client state is CharCreate between the network stage and the glue drawing.
//
// Files:
//   selection  the selection, the actions and markers, and the pure rules of the screen
//   input      the input, turning, result and name-field systems
//   refresh    the texts, icons, tints, highlights and scrolling that follow the selection
//   plugin     this plug-in
// Systems, in order (Update, CharCreate only): create_input, rotate_model, refresh_name_box,
// create_result. On entering CharCreate: reset_selection_on_entry.
// The refresh runs refresh_dynamic after rotate_model, then after refresh_name_box refresh_hover,
// scroll_info, scroll_drive and scroll_visuals, all before create_result.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::char_create {

struct CharCreatePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::char_create::CharCreatePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::char_create
