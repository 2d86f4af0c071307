#include "quarnel_app/interface/ui_script/lifecycle/entry_finish.hpp"

#include <optional>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/combat_text/float.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/interface/ui_chat/settings.hpp"
#include "quarnel_app/interface/ui_saved/saved_file.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/load_log/load_log.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_script::lifecycle {

namespace entry_finish_detail {

// The saved variables and the login handlers run under a fresh budget of their own.
constexpr uint64_t kFinishInstructionBudget = 200'000'000;

}  // namespace entry_finish_detail

void entry_finish(engine::World& world, quarnel_ui::script::UiScript& vm, const EntryInputs& inputs) {
    namespace detail = entry_finish_detail;
    // The minimap functions report the player's zoom levels from the first script call on.
    if (const auto* zoom = world.res<minimap::MinimapZoom>()) vm.set_minimap_zoom(zoom->outdoor, zoom->inside);
    vm.set_instruction_budget(detail::kFinishInstructionBudget);

    // The remembered globals; a setting retired from the settings file wins over what they hold.
    ui_saved::load_saved_variables(vm, inputs.legacy_settings);

    // The per-character chat windows, colours and channels, before the login handlers look at them.
    ui_chat::settings::restore_chat_looks(world, vm);

    vm.fire_event("PLAYER_LOGIN", {});
}

void entry_close(engine::World& world, quarnel_ui::script::UiScript vm, std::optional<CharacterIdentity> identity) {
    // The build's log lines become one write that starts FrameXML.log anew.
    vm.finish_ui_load_log();
    load_log::write(vm.take_load_log_writes());

    // Each finished load says again which face the world's combat text uses.
    world.insert_resource(combat_text::DamageTextFont{combat_text::read_damage_text_font(vm)});

    vm.clear_instruction_budget();
    install_vm(world, std::move(vm));
    world.insert_resource(AddOnIdentity{std::move(identity)});
    // Leaving the world may now be announced to the interface.
    if (auto* armed = world.res_mut<LeavingWorldArmed>()) armed->armed = true;
}

}  // namespace quarnel_app::ui_script::lifecycle
