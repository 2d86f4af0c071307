/*
 * Building the plug-in sets up the macro resources, installs the hook through which a pressed
 * macro runs, and schedules four Update systems. Three of them feed the interface with icons,
 * spell bindings and stored lists, and the fourth writes edits back once input has been handled.
 */
#include "quarnel_app/interface/ui_macro/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/interface/script_calls/apply.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/interface/ui_chat/commands.hpp"
#include "quarnel_app/interface/ui_macro/files.hpp"
#include "quarnel_app/interface/ui_macro/run.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_macro {

void UiMacroPlugin::build(engine::App& app) {
    app.init_resource<MacroFiles>();
    app.init_resource<MacroBoundSpells>();
    // A macro on the action bar runs its lines through the interface when the script calls press it.
    app.init_resource<script_calls::ScriptCallPanels>();
    // The interface handed to the hook is ignored and the installed one is looked up at each call.
    // The result is false when none is installed, or when run_macro finds no macro or no lines.
    app.world().res_mut<script_calls::ScriptCallPanels>()->run_macro = [](engine::World& world, UiScript&,
                                                                          uint32_t macro) {
        quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
        return vm && run_macro(*vm, macro);
    };
    app.add_systems(engine::Update,
                    engine::system<&load_icon_catalog>("quarnel_app::ui_macro::load_icon_catalog").in_set(UiFeed));
    app.add_systems(engine::Update, engine::system<&rebind_macro_spells>("quarnel_app::ui_macro::rebind_macro_spells")
                                        .in_set(UiFeed)
                                        .before(UnitFeed));
    app.add_systems(engine::Update, engine::system<&load_macros>("quarnel_app::ui_macro::load_macros")
                                        .in_set(UiFeed)
                                        .in_set(char_select::InWorldGated));
    // Running after UiInput lets an edit made by this frame's input be saved in the same pass. The
    // system is not in InWorldGated; its own check of the loaded character and session decides.
    app.add_systems(engine::Update,
                    engine::system<&save_dirty_macros>("quarnel_app::ui_macro::save_dirty_macros").after(UiInput));
}

}  // namespace quarnel_app::ui_macro
