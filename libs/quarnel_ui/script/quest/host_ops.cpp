// The game side's operations on the quest-giver dialog: the dialog it stores and the requests it
// takes once per frame.
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/quest/state.hpp"

namespace quarnel_ui::script {

void UiScript::set_quest(std::optional<quest::QuestState> state) { model_mut()->quest = std::move(state); }

std::vector<quest::QuestAction> UiScript::take_quest_actions() { return std::exchange(model_mut()->quest_actions, {}); }

std::vector<quest::QuestSelect> UiScript::take_quest_selects() { return std::exchange(model_mut()->quest_selects, {}); }

uint32_t UiScript::take_quest_confirms() { return std::exchange(model_mut()->quest_confirms, 0); }

}  // namespace quarnel_ui::script
