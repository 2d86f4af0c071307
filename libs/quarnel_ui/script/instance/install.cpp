// The instance functions answer from the instance type and the reset switch the instance feed
// stores; ResetInstances only counts, and the instance drain sends one reset per counted call.
// Nothing here fires an event.
#include "quarnel_ui/script/instance/instance.hpp"

#include <lua.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {
namespace instance {

namespace instance_detail {

// IsInInstance's answer for a stored instance type: whether the player is inside one and its type
// word. None and 0 are no instance; any type beyond the three known ones is an instance of no known
// kind.
struct InstanceAnswer {
    bool inside = false;
    std::string_view kind{};
};

InstanceAnswer instance_answer(std::optional<uint32_t> type) {
    switch (type.value_or(0)) {
        case 0: return {false, "none"};
        case 1: return {true, "party"};
        case 2: return {true, "raid"};
        case 3: return {true, "pvp"};
        default: return {true, "none"};
    }
}

int is_in_instance(lua_State* L) {
    const InstanceAnswer answer = instance_answer(model::borrow(L)->instance_type);
    char_stats::args::push_flag(L, answer.inside);
    lua_pushlstring(L, answer.kind.data(), answer.kind.size());
    return 2;
}

int can_show_reset_instances(lua_State* L) {
    char_stats::args::push_flag(L, model::borrow(L)->can_show_reset_instances);
    return 1;
}

// Every call counts, several in one frame included; the count wraps like the other counted asks.
int reset_instances(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    model->reset_instance_asks = uint32_t(model->reset_instance_asks + 1u);
    return 0;
}

}  // namespace instance_detail

Step install(lua_State* L) {
    using namespace instance_detail;
    static constexpr GlobalFunction functions[] = {
        {"IsInInstance", &is_in_instance},
        {"CanShowResetInstances", &can_show_reset_instances},
        {"ResetInstances", &reset_instances},
    };
    return set_global_functions(L, functions);
}

}  // namespace instance

// Both stores fire nothing, so storing the value already held leaves everything as it was.
void UiScript::set_instance_type(std::optional<uint32_t> type) { model_mut()->instance_type = type; }

void UiScript::set_can_reset_instances(bool can_reset) { model_mut()->can_show_reset_instances = can_reset; }

uint32_t UiScript::take_reset_instance_asks() { return std::exchange(model_mut()->reset_instance_asks, 0u); }

}  // namespace quarnel_ui::script
