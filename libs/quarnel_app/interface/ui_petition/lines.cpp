/*
 * Pairs a fixed message key with a player's name, which is moved into the message; the key becomes
 * text only when the queue is shown.
 */
#include "quarnel_app/interface/ui_petition/lines.hpp"

#include <utility>

namespace quarnel_app::ui_petition::lines {

ui_action::UiError offered_line(std::string name) { return ui_action::UiError::s("ERR_PETITION_OFFERED_S", std::move(name)); }
ui_action::UiError declined_line(std::string name) {
    return ui_action::UiError::s("ERR_PETITION_DECLINED_S", std::move(name));
}
ui_action::UiError signed_by_other(std::string name) {
    return ui_action::UiError::s("ERR_PETITION_SIGNED_S", std::move(name));
}

}  // namespace quarnel_app::ui_petition::lines
