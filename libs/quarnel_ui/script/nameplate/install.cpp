// The display-switch verbs of the interface: requests only, which the game side takes each frame.
#include <cstdint>

#include <lua.hpp>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/nameplate/nameplate.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"

namespace quarnel_ui::script::nameplate {

namespace plate_verbs_detail {

// The upvalues hold the switch's bit and whether the verb turns it on; arguments are ignored.
int switch_plates(lua_State* L) {
    const auto bit = static_cast<uint8_t>(lua_tointeger(L, lua_upvalueindex(1)));
    const bool on = lua_toboolean(L, lua_upvalueindex(2)) != 0;
    auto model = model::borrow_mut(L);
    if (on) {
        model->nameplates->switch_on(bit);
    } else {
        model->nameplates->switch_off(bit);
    }
    return 0;
}

}  // namespace plate_verbs_detail

Step install_verbs(lua_State* L) {
    return protect(L, [](lua_State* state) {
        struct Verb {
            const char* name;
            uint8_t bit;
            bool on;
        };
        static constexpr Verb verbs[] = {
            {"ShowNameplates", enemy_plates_bit, true},
            {"HideNameplates", enemy_plates_bit, false},
            {"ShowFriendNameplates", friend_plates_bit, true},
            {"HideFriendNameplates", friend_plates_bit, false},
        };
        for (const Verb& verb : verbs) {
            lua_pushinteger(state, verb.bit);
            lua_pushboolean(state, verb.on ? 1 : 0);
            lua_pushcclosure(state, &plate_verbs_detail::switch_plates, 2);
            lua_setglobal(state, verb.name);
        }
    });
}

}  // namespace quarnel_ui::script::nameplate
