// The duel functions of the interface: each queues one request for the game side's duel module,
// which the chat's duel commands share through `UiScript::queue_duel_request`.
#include "quarnel_ui/script/duel/duel.hpp"

#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/duel/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::duel {

namespace duel_detail {

using Kind = DuelRequest::Kind;

// Argument 1 as Lua reads a string: a string's bytes as they are, a number as its text; anything
// else, a missing argument included, raises an error for argument 1.
std::string duel_text_arg(lua_State* L, const char* function) {
    const int type = lua_gettop(L) < 1 ? LUA_TNONE : lua_type(L, 1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        object::raise(L, std::string("bad argument #1 to '") + function + "' (string expected, got " +
                             (type == LUA_TNONE ? "no value" : lua_typename(L, type)) + ")");
    lua_pushvalue(L, 1);  // a number is converted on the copy
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    std::string text(bytes, length);
    lua_pop(L, 1);
    return text;
}

// AcceptDuel, CancelDuel: the kind in the upvalue; arguments are ignored.
int queue_plain_duel_request(lua_State* L) {
    const auto kind = static_cast<Kind>(lua_tointeger(L, lua_upvalueindex(1)));
    model::borrow_mut(L)->duel_requests.push_back(DuelRequest{kind, {}});
    return 0;
}

// StartDuel, StartDuelUnit: the kind in upvalue 1, the function's name in upvalue 2.
int queue_challenge(lua_State* L) {
    const auto kind = static_cast<Kind>(lua_tointeger(L, lua_upvalueindex(1)));
    std::string text = duel_text_arg(L, lua_tostring(L, lua_upvalueindex(2)));
    model::borrow_mut(L)->duel_requests.push_back(DuelRequest{kind, std::move(text)});
    return 0;
}

}  // namespace duel_detail

Step install(lua_State* L) {
    struct Verb {
        const char* name;
        DuelRequest::Kind kind;
        lua_CFunction fn;
    };
    static constexpr Verb verbs[] = {
        {"AcceptDuel", DuelRequest::Kind::Accept, &duel_detail::queue_plain_duel_request},
        {"CancelDuel", DuelRequest::Kind::Cancel, &duel_detail::queue_plain_duel_request},
        {"StartDuel", DuelRequest::Kind::Start, &duel_detail::queue_challenge},
        {"StartDuelUnit", DuelRequest::Kind::StartUnit, &duel_detail::queue_challenge},
    };
    for (const Verb& verb : verbs) {
        Step step = protect(L, [&verb](lua_State* state) {
            lua_pushinteger(state, static_cast<lua_Integer>(verb.kind));
            lua_pushstring(state, verb.name);
            lua_pushcclosure(state, verb.fn, 2);
            lua_setglobal(state, verb.name);
        });
        if (!step) return step;
    }
    return {};
}

}  // namespace quarnel_ui::script::duel

namespace quarnel_ui::script {

void UiScript::queue_duel_request(const duel::DuelRequest& request) { model_mut()->duel_requests.push_back(request); }

std::vector<duel::DuelRequest> UiScript::take_duel_requests() { return std::exchange(model_mut()->duel_requests, {}); }

}  // namespace quarnel_ui::script
