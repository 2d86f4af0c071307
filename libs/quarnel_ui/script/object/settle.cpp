// Frame size and edge reads run the layout pass first.
#include "quarnel_ui/script/object/settle.hpp"

#include "quarnel_ui/script/layout/pass.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::object::layout_methods {

void resolve_layout(model::Model& model) { layout_pass::resolve_layout(model); }

void settle(lua_State* L) {
    auto model = model::borrow_mut(L);
    layout_pass::resolve_layout(*model);
}

}  // namespace quarnel_ui::script::object::layout_methods
