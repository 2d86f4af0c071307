// The small NPC and system dialogs, file by file:
//   state (game floor)      the five resources and their operations
//   net                     the server's events for them
//   feed                    the pushes into the interface and the interface's requests
//   poll                    the area spirit healer the ghost stands at, and the one it talks to
//   session                 the pet-unlearn offer as an NPC window
//   meeting                 the meeting stone's lines, status text and joins
//   stone_use (game floor)  the message of a used meeting stone, which its join check reads
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_dialog_verbs {

struct UiDialogVerbsPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_dialog_verbs::UiDialogVerbsPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_dialog_verbs
