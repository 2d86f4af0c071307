// The macros' place in the application: the two macro files of the character in the world, the
// icon chooser, the spell each macro is bound to for the action bars, and running a macro.
//
// Files:
//   plugin   this plug-in
//   store    the macro file format
//   files    the file locations, loading, saving and the icon chooser
//   run      the spell binding and running a macro
// Systems, in order: Update load_icon_catalog, rebind_macro_spells (UiFeed, before UnitFeed),
// load_macros (UiFeed, InWorldGated), save_dirty_macros (after UiInput).
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_macro {

struct UiMacroPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_macro::UiMacroPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_macro
