// The game side's operations on the chat command functions: the queues it takes once per frame and
// the logging switches it follows.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/chat_misc/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

std::vector<chat_misc::EmoteRequest> UiScript::take_emote_requests() {
    return std::exchange(model_mut()->emote_requests, {});
}

std::vector<std::pair<uint32_t, uint32_t>> UiScript::take_roll_requests() {
    return std::exchange(model_mut()->roll_requests, {});
}

std::vector<std::string> UiScript::take_uninvite_requests() { return std::exchange(model_mut()->uninvite_requests, {}); }

std::vector<std::string> UiScript::take_console_lines() { return std::exchange(model_mut()->console_lines, {}); }

std::pair<bool, bool> UiScript::logging_flags() {
    const model::ModelMut model = model_mut();
    return {model->logging_chat, model->logging_combat};
}

bool UiScript::take_logging_changes() { return std::exchange(model_mut()->logging_changed, false); }

}  // namespace quarnel_ui::script
