// The interface's saved-variable files in the per-user data folder: the interface's own file
// "saved-variables.lua" and the addons' files in the folder "saved". The plug-in adds nothing to
// the application: the files are read while an interface loads and written when its session ends,
// through the calls of this module alone.
//
// Files:
//   plugin        this plug-in (an empty build step)
//   saved_file    "saved-variables.lua": load_saved_variables, save
//   addon_files   the per-addon files, account-wide and per character: save_addon_variables
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_saved {

struct UiSavedPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_saved::UiSavedPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_saved
