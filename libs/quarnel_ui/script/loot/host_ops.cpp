// The game side's loot window operations: the snapshot its feed stores and the takes of the
// window's requests, once per frame.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/loot/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_loot(std::optional<loot::LootState> loot) { model_mut()->loot = std::move(loot); }

// The clicks are queued by the button part, which keeps them until this take.
std::vector<uint32_t> UiScript::take_loot_picks() { return button::take_loot_picks(lua()); }

std::vector<uint32_t> UiScript::take_loot_confirms() { return std::exchange(model_mut()->loot_confirms, {}); }

std::vector<std::pair<uint32_t, uint32_t>> UiScript::take_loot_master_gives() {
    return std::exchange(model_mut()->loot_master_gives, {});
}

bool UiScript::take_loot_close() { return std::exchange(model_mut()->loot_close, false); }

}  // namespace quarnel_ui::script
