// The dressing room's verbs: Undress, Dress and TryOn queue what the dress-up frame should show;
// the game side takes the queue and dresses the preview. The player-model methods that change a
// dress-up frame's unit queue a dress request through redress_if_dressup.
#include "quarnel_ui/script/dressup/dressup.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::dressup {

namespace dressup_detail {

bool dressup_is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A number truncated toward zero into 0 ... 2^64 - 1: NaN and negatives 0 (no item id lies there),
// beyond the range the largest value.
uint64_t truncated_item_id(double value) {
    if (std::isnan(value) || value < 1) return 0;
    if (value >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(value);
}

// The whole text as a decimal number (surrounding white space removed), or none.
std::optional<double> decimal_of(std::string_view text) {
    while (!text.empty() && dressup_is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && dressup_is_space(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    const std::string copy(text);
    if (copy.find_first_of("xXpP") != std::string::npos) return std::nullopt;  // hexadecimal is no decimal
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

// Queues one request for the frame whose table is `self`; the object model's error for anything else.
void queue_for_self(lua_State* L, DressupKind kind, uint32_t item_id) {
    static_cast<void>(object::check_frame(L, 1));
    queue(*model::borrow_mut(L), kind, item_id);
}

int undress(lua_State* L) {
    queue_for_self(L, DressupKind::Undress, 0);
    return 0;
}

int dress(lua_State* L) {
    queue_for_self(L, DressupKind::Dress, 0);
    return 0;
}

int try_on(lua_State* L) {
    static_cast<void>(object::check_frame(L, 1));
    const uint64_t item = item_arg(L, 2);
    if (item >= 1 && item <= std::numeric_limits<uint32_t>::max())
        queue(*model::borrow_mut(L), DressupKind::TryOn, static_cast<uint32_t>(item));
    return 0;
}

}  // namespace dressup_detail

void queue(model::Model& model, DressupKind kind, uint32_t item_id) {
    model.dressup->intents.push_back(DressupIntent{kind, item_id});
}

uint64_t item_arg(lua_State* L, int index) {
    if (index == 0 || index > lua_gettop(L)) return 0;
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: return dressup_detail::truncated_item_id(lua_tonumber(L, index));
        case LUA_TSTRING: {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, index, &length);
            const std::string_view text(bytes, length);
            if (!binding_abi::is_utf8(text)) return 0;
            const std::optional<double> value = dressup_detail::decimal_of(text);
            return value ? dressup_detail::truncated_item_id(*value) : 0;
        }
        default: return 0;
    }
}

void redress_if_dressup(model::Model& model, widget::FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    if (record != nullptr && record->kind == widget::FrameKind::DressUpModel) queue(model, DressupKind::Dress, 0);
}

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        constexpr object::Method methods[] = {
            {"Undress", &dressup_detail::undress},
            {"Dress", &dressup_detail::dress},
            {"TryOn", &dressup_detail::try_on},
        };
        lua_newtable(state);
        object::set_methods(state, lua_gettop(state), methods);
        lua_setfield(state, LUA_REGISTRYINDEX, dressupmodel_methods_key);
    });
}

}  // namespace quarnel_ui::script::dressup

namespace quarnel_ui::script {

std::vector<dressup::DressupIntent> UiScript::take_dressup_intents() { return std::exchange(model_mut()->dressup->intents, {}); }

}  // namespace quarnel_ui::script
