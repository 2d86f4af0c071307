// The loader's document walk: includes, script files, inline scripts, fonts, templates and frames,
// with the path joining and chunk naming they need, the entry points and the registry references
// the loader keeps Lua tables in.
#include "quarnel_ui/loader.hpp"

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <utility>

namespace quarnel_ui::loader {

// ---- LuaRef ----------------------------------------------------------------------------------------

LuaRef LuaRef::at(lua_State* L, int index) {
    lua_pushvalue(L, index);
    return pop(L);
}

LuaRef LuaRef::pop(lua_State* L) {
    LuaRef result;
    result.ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    result.L_ = L;
    return result;
}

LuaRef::~LuaRef() {
    if (L_ != nullptr) luaL_unref(L_, LUA_REGISTRYINDEX, ref_);
}

LuaRef::LuaRef(LuaRef&& other) noexcept : L_(std::exchange(other.L_, nullptr)), ref_(std::exchange(other.ref_, 0)) {}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
    if (this != &other) {
        if (L_ != nullptr) luaL_unref(L_, LUA_REGISTRYINDEX, ref_);
        L_ = std::exchange(other.L_, nullptr);
        ref_ = std::exchange(other.ref_, 0);
    }
    return *this;
}

void LuaRef::push() const {
    // An empty reference has no state to push onto; callers push nil themselves then.
    if (L_ != nullptr) lua_rawgeti(L_, LUA_REGISTRYINDEX, ref_);
}

LuaRef LuaRef::share() const {
    if (L_ == nullptr) return {};
    push();
    return pop(L_);
}

// ---- paths -------------------------------------------------------------------------------------------

std::string join_ref(std::string_view dir, std::string_view reference) {
    std::string ref(reference);
    std::ranges::replace(ref, '\\', '/');
    std::string candidate;
    if (dir.empty() || ref.starts_with('/')) {
        const auto first = ref.find_first_not_of('/');
        candidate = first == std::string::npos ? std::string() : ref.substr(first);
    } else {
        candidate.reserve(dir.size() + 1 + ref.size());
        candidate.append(dir).append("/").append(ref);
    }
    std::vector<std::string_view> taken;
    std::string_view rest = candidate;
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (segment.empty() || segment == ".") {
            // dropped
        } else if (segment == "..") {
            if (taken.empty() || taken.back() == "..") taken.push_back(segment);
            else taken.pop_back();
        } else {
            taken.push_back(segment);
        }
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::string joined;
    for (const auto segment : taken) {
        if (!joined.empty()) joined += '/';
        joined.append(segment);
    }
    return joined;
}

// ---- Loader ------------------------------------------------------------------------------------------

Loader::Loader(lua_State* L, Provider provider_in, std::string path, std::string prefix)
    : current_path(std::move(path)), lua(L), provider(std::move(provider_in)), root_prefix(std::move(prefix)) {}

std::string Loader::status_path(std::string_view path) const {
    std::string shown = root_prefix;
    shown.append(path);
    std::ranges::replace(shown, '/', '\\');
    return shown;
}

void Loader::warn_once(std::string key, std::string message) {
    if (warned.insert(std::move(key)).second) report.warnings.push_back(std::move(message));
}

}  // namespace quarnel_ui::loader
