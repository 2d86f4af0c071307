/*
 * Hands over the queued addon messages in the order they were queued and leaves the model's queue
 * empty.
 */
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon_message/addon_message.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

std::vector<addon_message::AddonSend> UiScript::take_addon_sends() {
    auto model = model_mut();
    return std::exchange(model->addon_sends, {});
}

}  // namespace quarnel_ui::script
