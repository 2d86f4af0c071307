// The game side's operations on the chat sending functions: the language snapshots it stores and
// the queued messages it takes.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/chat_send/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script {

void UiScript::set_default_language(std::optional<std::string> language) {
    model_mut()->default_language = std::move(language);
}

void UiScript::set_language_table(std::vector<std::pair<uint32_t, std::string>> table) { model_mut()->language_table = std::move(table); }

void UiScript::set_known_languages(std::vector<std::string> languages) {
    {
        const model::ModelMut model = model_mut();
        if (model->known_languages == languages) return;
        model->known_languages = std::move(languages);
    }
    // Fired once the model is let go, so that the handlers can read the new list.
    fire_event("LANGUAGE_LIST_CHANGED", {});
}

std::vector<chat_send::ChatSend> UiScript::take_chat_sends() { return std::exchange(model_mut()->chat_sends, {}); }

}  // namespace quarnel_ui::script
