// The game side's operations on the battleground queue: the list view and queue slots it stores,
// the selection it clears on entering the world, and the requests it takes.
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/battlefield_queue/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_battlefield_list(battlefield_queue::BattlefieldListView list) {
    model_mut()->battlefield_queue->list = std::move(list);
}

void UiScript::set_battlefield_queue(battlefield_queue::BattlefieldQueueSlots slots, uint32_t instance_expiration_ms) {
    const model::ModelMut model = model_mut();
    model->battlefield_queue->slots = std::move(slots);
    model->battlefield_queue->instance_expiration_ms = instance_expiration_ms;
}

void UiScript::reset_battlefield_selection() { model_mut()->battlefield_queue->selected_instance = 0; }

std::vector<battlefield_queue::BattlefieldJoinRequest> UiScript::take_battlefield_join_requests() {
    return std::exchange(model_mut()->battlefield_queue->join_requests, {});
}

std::vector<uint32_t> UiScript::take_battlefield_list_requests() {
    return std::exchange(model_mut()->battlefield_queue->list_requests, {});
}

}  // namespace quarnel_ui::script
