// The dress-up and tabard model tables. Their frames share the model state and reach the model
// frame's methods through their chains, so a table of their own is all a frame of either kind needs;
// without it the chain has a missing link and no frame of the kind can be handed to Lua.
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

Step dressup::install(lua_State* L) {
    return model_kind_tables_detail::store_empty_table(L, dressupmodel_methods_key);
}

Step tabard::install(lua_State* L) { return model_kind_tables_detail::store_empty_table(L, tabardmodel_methods_key); }

}  // namespace quarnel_ui::script
