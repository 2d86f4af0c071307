// The game side's takes of the loot window's requests, once per frame.
#include <cstdint>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

// The clicks are queued by the button part, which keeps them until this take.
std::vector<uint32_t> UiScript::take_loot_picks() { return button::take_loot_picks(lua()); }

std::vector<uint32_t> UiScript::take_loot_confirms() { return std::exchange(model_mut()->loot_confirms, {}); }

std::vector<std::pair<uint32_t, uint32_t>> UiScript::take_loot_master_gives() {
    return std::exchange(model_mut()->loot_master_gives, {});
}

bool UiScript::take_loot_close() { return std::exchange(model_mut()->loot_close, false); }

}  // namespace quarnel_ui::script
