// The game side's operations on the quest log: the log it stores (dropping the watches of quests
// that left it), the selection it keeps meaningful across logs, the server's clock for the timers,
// and the requests it takes once per frame.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/quest_log/quest_log.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

void UiScript::set_quest_log(quest::QuestLogState state) {
    const model::ModelMut model = model_mut();
    // A quest hidden under a collapsed header is still in the log and stays watched.
    std::erase_if(model->quest_watches, [&state](uint32_t id) { return !quest_log::in_log(state, id); });
    model->quest_log = std::move(state);
}

uint32_t UiScript::quest_log_selection() const { return model::host_borrow(lua())->quest_log_selection; }

void UiScript::set_quest_log_selection(uint32_t row) { model_mut()->quest_log_selection = row; }

std::vector<uint32_t> UiScript::quest_log_watched() const { return model::host_borrow(lua())->quest_watches; }

void UiScript::set_server_unix_time(double seconds) { model_mut()->server_unix_time = seconds; }

std::vector<uint32_t> UiScript::take_quest_log_pushes() { return std::exchange(model_mut()->quest_log_pushes, {}); }

std::vector<uint32_t> UiScript::take_quest_log_abandons() { return std::exchange(model_mut()->quest_log_abandons, {}); }

std::vector<quest::QuestHeaderToggle> UiScript::take_quest_log_collapses() {
    return std::exchange(model_mut()->quest_log_collapses, {});
}

}  // namespace quarnel_ui::script
