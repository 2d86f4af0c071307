// The movement, jump, zoom, mouse-look and targeting verbs that key bindings run, and the depth
// of binding commands being run: movement, jumping and running act only inside a binding.
#pragma once

#include <optional>

#include "quarnel_ui/script/input_verbs/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::input_verbs {

// The 49 verbs, in their fixed order.
Step install(lua_State* L);

// The zoom verbs' amount: absent, nil or a value Lua does not read as a number give 1; the number
// narrowed to a 32-bit float; none when that is not finite (the call queues nothing).
std::optional<float> zoom_amount(lua_State* L, int index);

// One binding command's run: raises the depth for as long as it lives, and lowers it again when
// it goes, however the run ended (a Lua error unwinds through it too).
class BindingDepth {
public:
    explicit BindingDepth(lua_State* L);
    ~BindingDepth();
    BindingDepth(const BindingDepth&) = delete;
    BindingDepth& operator=(const BindingDepth&) = delete;

private:
    lua_State* L_;
};

// Whether a binding command is being run.
bool in_binding(lua_State* L);

}  // namespace quarnel_ui::script::input_verbs
