// The game side's operations on the battleground markers: the placed markers it stores together
// and the refresh requests it takes.
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/battlefield_positions/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_battlefield_positions(std::vector<battlefield_positions::BattlefieldPositionView> team,
                                         std::optional<battlefield_positions::BattlefieldPositionView> flag,
                                         float map_icon_scale) {
    const model::ModelMut model = model_mut();
    battlefield_positions::BattlefieldPositionsState& positions = model->battlefield_positions;
    positions.team = std::move(team);
    positions.flag = std::move(flag);
    model->battlefield_map_icon_scale = map_icon_scale;
}

uint32_t UiScript::take_battlefield_position_requests() {
    return std::exchange(model_mut()->battlefield_positions->requests, 0);
}

}  // namespace quarnel_ui::script
