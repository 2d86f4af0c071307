#include "quarnel_ui/script/host/state.hpp"

#include <cstdlib>
#include <string>

#include <lua.hpp>

#include "engine/core/fatal.hpp"

namespace quarnel_ui::script::host {

namespace {

// Lua's allocator contract: nsize 0 frees, anything else (re)allocates; a shrink must not fail.
void* capped_lua_alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* box = static_cast<StateBox*>(ud);
    if (nsize == 0) {
        std::free(ptr);
        box->bytes_in_use -= osize;
        return nullptr;
    }
    if (nsize > osize && (box->bytes_in_use >= box->memory_cap || nsize - osize > box->memory_cap - box->bytes_in_use)) {
        return nullptr;
    }
    void* fresh = std::realloc(ptr, nsize);
    if (fresh == nullptr) return nullptr;
    box->bytes_in_use = box->bytes_in_use - osize + nsize;
    return fresh;
}

// Only reached by an error outside every protected call, which the host never lets happen.
int host_state_panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    engine::fatal(std::string("unprotected Lua error: ") + (message != nullptr ? message : "(not a string)"));
}

}  // namespace

LuaState::LuaState() : box_(std::make_unique<StateBox>()) {
    L_ = lua_newstate(capped_lua_alloc, box_.get());
    if (L_ != nullptr) lua_atpanic(L_, host_state_panic);
}

LuaState::~LuaState() {
    if (L_ != nullptr) lua_close(L_);
}

StateBox& LuaState::box_of(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return *static_cast<StateBox*>(ud);
}

}  // namespace quarnel_ui::script::host
