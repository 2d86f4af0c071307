// The game side's operations on the innkeeper's bind offer: the offer it stores and the
// confirmations it takes once per frame.
#include <cstdint>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_binder_pending(bool pending) { model_mut()->binder_pending = pending; }

uint32_t UiScript::take_binder_confirms() { return std::exchange(model_mut()->binder_confirms, 0); }

}  // namespace quarnel_ui::script
