// Screenshot() adds one to the asks the capture takes; several calls between two takes are not
// lost, the taker sees their number.
#include "quarnel_ui/script/screenshot/screenshot.hpp"

#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::screenshot {

namespace screenshot_detail {

int screenshot(lua_State* L) {
    model::borrow_mut(L)->screenshot_asks += 1;  // unsigned: wraps past 4294967295 to 0
    return 0;
}

}  // namespace screenshot_detail

Step install(lua_State* L) {
    const GlobalFunction functions[] = {{"Screenshot", &screenshot_detail::screenshot}};
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::screenshot

namespace quarnel_ui::script {

uint32_t UiScript::take_screenshot_asks() { return std::exchange(model_mut()->screenshot_asks, 0); }

}  // namespace quarnel_ui::script
