#include "quarnel_app/ui_script/lifecycle/entry_finish.hpp"

#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_script::lifecycle {

void entry_finish(engine::World&, quarnel_ui::script::UiScript&, const EntryInputs&) {}
void entry_close(engine::World&, quarnel_ui::script::UiScript, std::optional<CharacterIdentity>) {}

}  // namespace quarnel_app::ui_script::lifecycle
