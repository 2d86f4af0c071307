#include "quarnel_ui/script/messageframe.hpp"

#include "quarnel_ui/script/messageframe/plain.hpp"
#include "quarnel_ui/script/messageframe/scrolling.hpp"

namespace quarnel_ui::script::messageframe {

Step install(lua_State* L) {
    if (Step step = scrolling::install(L); !step) return step;
    return plain::install(L);
}

}  // namespace quarnel_ui::script::messageframe
