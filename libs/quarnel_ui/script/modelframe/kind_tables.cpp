// The tabard model table. Its frames share the model state and reach the model frame's methods
// through their chain, so a table of their own is all a tabard frame needs; without it the chain
// has a missing link and no frame of the kind can be handed to Lua. (The dress-up table is made,
// with its methods, by the dressing-room module.)
#include "quarnel_ui/script/modelframe/kind_tables.hpp"

#include <lua.hpp>

namespace quarnel_ui::script {

namespace model_kind_tables_detail {

Step store_empty_table(lua_State* L, const char* key) {
    return protect(L, [key](lua_State* state) {
        lua_newtable(state);
        lua_setfield(state, LUA_REGISTRYINDEX, key);
    });
}

}  // namespace model_kind_tables_detail

Step tabard::install(lua_State* L) { return model_kind_tables_detail::store_empty_table(L, tabardmodel_methods_key); }

}  // namespace quarnel_ui::script
