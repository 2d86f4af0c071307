// What a macro casts and how it runs. Each macro is bound to the spell its first spell-naming line
// casts (a cast slash command or a CastSpellByName("...") call), so that an action button holding
// the macro shows that spell's icon, cooldown and usability. Running a macro does not interpret
// it: every line goes back to the interface as a chat line, as if the player had typed it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_spellbook/macro_bound.hpp"
#include "quarnel_ui/script/macros/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_ui::script::spellbook {
struct SpellBookState;
}
namespace quarnel_app::ui_chat::commands {
class SlashCommands;
}
namespace quarnel_app::ui_action {
struct PlayerActions;
}

namespace quarnel_app::ui_macro {

// By macro index (1-18 the account's, 19-36 the character's), an entry for every macro there is.
using MacroBoundSpells = ui_spellbook::MacroBoundSpells;

namespace run {

// No spell, a cast command naming a spell the spellbook lacks, or the spell found.
using BoundSpell = ui_spellbook::MacroBinding;

// The interface's value for a binding: 0 no spell, 4294967295 a spell the spellbook lacks, else
// the spell id.
inline constexpr uint32_t kUnresolvedSpell = 0xFFFFFFFFu;
[[nodiscard]] quarnel_ui::script::macros::MacroBinding binding_of(const BoundSpell& bound);

// The body cut at every "\r" and "\n", each piece trimmed of white space, empty pieces dropped.
std::vector<std::string_view> macro_lines(std::string_view body);

// The spell the first spell-naming line of the body casts.
BoundSpell bound_spell(const ui_chat::commands::SlashCommands& slash, std::string_view body,
                       const quarnel_ui::script::spellbook::SpellBookState& book);

}  // namespace run

// Hands each line of the macro at `index` to the interface as "EXECUTE_CHAT_LINE", in order. False,
// and nothing fired, when there is no such macro or it has no lines.
bool run_macro(quarnel_ui::script::UiScript& host, uint32_t index);

// The macro generation last bound for the present interface; none before the first pass.
using RebindMemo = ui_script::VmMemo<std::optional<uint64_t>>;

// Binds every macro again when the macro lists changed, the interface was replaced or the action
// bar changed; needs the slash-command table (without it the previous bindings stay).
void rebind_macro_spells(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                         engine::Option<engine::Res<ui_action::PlayerActions>> actions,
                         engine::Option<engine::Res<ui_chat::commands::SlashCommands>> slash,
                         engine::ResMut<MacroBoundSpells> bound, engine::Local<RebindMemo> memo);

}  // namespace quarnel_app::ui_macro
