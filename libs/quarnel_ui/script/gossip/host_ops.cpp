// The game side's gossip operations: the menu it stores and the requests it takes.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/gossip/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_gossip(std::optional<gossip::GossipMenu> menu) { model_mut()->gossip = std::move(menu); }

std::vector<uint32_t> UiScript::take_gossip_selects() { return std::exchange(model_mut()->gossip_selects, {}); }

std::vector<uint32_t> UiScript::take_gossip_quest_selects() {
    return std::exchange(model_mut()->gossip_quest_selects, {});
}

bool UiScript::take_gossip_close() { return std::exchange(model_mut()->gossip_close, false); }

}  // namespace quarnel_ui::script
