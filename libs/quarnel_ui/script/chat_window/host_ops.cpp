// The game side's chat settings module and the chat windows: the looks restored from the settings
// file (marking nothing, so a restore is not saved straight back), the looks read back for saving,
// the windows the interface changed, and a channel added to a window by the game side.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/chat_window/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_chat_window_looks(std::vector<std::pair<size_t, chat_window::ChatWindowLook>> looks) {
    const model::ModelMut model = model_mut();
    for (auto& [index, look] : looks) {
        if (index >= model->chat_windows->size()) continue;
        look.normalize_messages();
        model->chat_windows[index] = std::move(look);
    }
}

std::array<chat_window::ChatWindowLook, chat_window::kChatWindows> UiScript::chat_window_looks() {
    return model_mut()->chat_windows;
}

std::vector<size_t> UiScript::take_chat_window_changes() {
    const auto taken = std::exchange(model_mut()->changed_chat_windows, {});
    std::vector<size_t> changed(taken.begin(), taken.end());
    std::ranges::sort(changed);
    return changed;
}

bool UiScript::register_chat_window_channel(size_t index, std::string_view name, uint32_t channel_id) {
    return model_mut()->register_window_channel(index, std::string(name), channel_id);
}

}  // namespace quarnel_ui::script
