/*
 * Answers the addon functions from the addon list in the shared model. Most take an index or a
 * name, which addon_key turns into a row; indexes count through the listed addons, while the row
 * it gives points into the full addon vector. Getters copy what they need under a short borrow and
 * push it afterwards. Enabling and disabling go through set_enabled, and loading is handed to the
 * installed loader, which must run with the model free because it executes Lua code.
 */
#include "quarnel_ui/script/addon/functions.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::addon {

// Passes the length along, so text with embedded zero bytes arrives whole and needs no terminator.
void lua_str(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

void opt_str(lua_State* L, const std::optional<std::string>& text) {
    if (text) lua_str(L, *text);
    else lua_pushnil(L);
}

// An index must be in range or the call raises, but an unknown name is no error: the result then
// has no row and carries the name, and each caller decides what that means. After an index the
// name is left empty.
ResolvedAddon addon_key(lua_State* L, int index, std::string_view usage) {
    // Numeric strings pass this test as well, so "2" is taken as an index and never as an addon
    // name.
    if (lua_isnumber(L, index)) {
        // Fractions are cut off before the range check: 2.9 means 2 and 0.5 means 0, which raises.
        // With listed rows 4, 0, 2, the argument 2.9 reads the second entry and gives row 0.
        const double t = std::trunc(double(lua_tonumber(L, index)));
        size_t count = 0;
        size_t row = 0;
        bool in_range = false;
        {
            const auto model = model::borrow(L);
            const std::vector<size_t>& listed = model->addon_list.addon_index;
            count = listed.size();
            // Written so that NaN (a numeric string such as "nan") falls outside.
            in_range = t >= 1 && t <= double(count);
            if (in_range) row = listed[size_t(t) - 1];
        }
        // Raised after the borrow's scope has closed; with an empty list every index ends here.
        if (!in_range) object::raise(L, fmt::format("AddOn index must be in the range of 1 to {}", count));
        return {row, {}};
    }
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t len = 0;
        const char* bytes = lua_tolstring(L, index, &len);
        // The name is converted before the lookup, so matching and the name handed back use the
        // same text.
        std::string name = binding_abi::lossy_utf8(std::string_view(bytes, len));
        std::optional<size_t> row;
        {
            const auto model = model::borrow(L);
            row = by_name(*model, name);
        }
        return {row, std::move(name)};
    }
    object::raise(L, usage);
}

namespace addon_fn_detail {

constexpr std::string_view kInfoUsage = "Usage: GetAddOnInfo(index or \"name\")";
constexpr std::string_view kLoadedUsage = "Usage: IsAddOnLoaded(index or \"name\")";
constexpr std::string_view kOnDemandUsage = "Usage: IsAddOnLoadOnDemand(index or \"name\")";
constexpr std::string_view kDependenciesUsage = "Usage: GetAddOnDependencies(index or \"name\")";
constexpr std::string_view kMetadataUsage = "Usage: GetAddOnMetadata(index or \"name\", \"variable\")";
constexpr std::string_view kEnableUsage = "Usage: EnableAddOn(index or \"name\")";
constexpr std::string_view kDisableUsage = "Usage: DisableAddOn(index or \"name\")";
constexpr std::string_view kLoadUsage = "Usage: LoadAddOn(index or \"name\")";

void push_flag(lua_State* L, bool yes) {
    if (yes) lua_pushnumber(L, 1);
    else lua_pushnil(L);
}

// Counts the listed addons, not all rows, so 1 to this count are exactly the indexes addon_key
// accepts.
int get_num_addons(lua_State* L) {
    size_t count = 0;
    {
        const auto model = model::borrow(L);
        count = model->addon_list.addon_index.size();
    }
    lua_pushnumber(L, lua_Number(count));
    return 1;
}

int get_addon_info(lua_State* L) {
    const ResolvedAddon key = addon_key(L, 1, kInfoUsage);
    // An unknown name still answers all seven values: the name as asked for, four nils, then the
    // reason and the security mark, in the same positions as for a known addon.
    if (!key.row) {
        lua_str(L, key.name);
        for (int i = 0; i < 4; ++i) lua_pushnil(L);
        lua_pushliteral(L, "MISSING");
        lua_pushliteral(L, "INSECURE");
        return 7;
    }
    std::string name;
    std::optional<std::string> title, notes;
    bool enabled = false, secure = false;
    Verdict v;
    {
        const auto model = model::borrow(L);
        const AddOnInfo& a = model->addon_list.addons[*key.row];
        name = a.name;
        title = a.title;
        notes = a.notes;
        enabled = a.enabled;
        secure = a.secure;
        // Judged under the same borrow as the copied fields, so the verdict and the enabled flag
        // describe one state of the model.
        v = verdict(*model, *key.row);
    }
    lua_str(L, name);
    opt_str(L, title);
    opt_str(L, notes);
    push_flag(L, enabled);
    push_flag(L, v.loadable());
    opt_str(L, v.token());
    if (secure) lua_pushliteral(L, "SECURE");
    else lua_pushliteral(L, "INSECURE");
    return 7;
}

// 1 or nil for one flag of the row; nil for a name that matches no row.
template <bool AddOnInfo::*Flag>
int row_flag(lua_State* L, std::string_view usage) {
    const ResolvedAddon key = addon_key(L, 1, usage);
    bool yes = false;
    if (key.row) {
        const auto model = model::borrow(L);
        yes = model->addon_list.addons[*key.row].*Flag;
    }
    push_flag(L, yes);
    return 1;
}

int is_addon_loaded(lua_State* L) { return row_flag<&AddOnInfo::loaded>(L, kLoadedUsage); }
int is_addon_load_on_demand(lua_State* L) { return row_flag<&AddOnInfo::load_on_demand>(L, kOnDemandUsage); }

int get_addon_dependencies(lua_State* L) {
    const ResolvedAddon key = addon_key(L, 1, kDependenciesUsage);
    // No results at all, not a nil; an addon without dependencies answers the same way.
    if (!key.row) return 0;
    std::vector<std::string> deps;
    {
        const auto model = model::borrow(L);
        deps = model->addon_list.addons[*key.row].dependencies;
    }
    // Each dependency becomes its own result, so stack room is reserved first. The size is
    // compared before the cast to int, which keeps a huge count from wrapping into a small one.
    if (deps.size() > size_t(LUAI_MAXCSTACK) || !lua_checkstack(L, int(deps.size())))
        object::raise(L, "GetAddOnDependencies: too many dependencies");
    for (const std::string& d : deps) lua_str(L, d);
    return int(deps.size());
}

int get_addon_metadata(lua_State* L) {
    const ResolvedAddon key = addon_key(L, 1, kMetadataUsage);
    // Checked even when the addon is unknown, so a bad second argument raises in either case.
    const std::string field = object::value_or_raise(L, binding_abi::string_arg(L, 2, kMetadataUsage));
    std::optional<std::string> value;
    if (key.row) {
        const auto model = model::borrow(L);
        // Directive names match in any ASCII letter case, and the first match wins when a name
        // occurs twice.
        for (const auto& [k, v] : model->addon_list.addons[*key.row].directives)
            if (ascii_iequals(k, field)) {
                value = v;
                break;
            }
    }
    opt_str(L, value);
    return 1;
}

// A name that matches no row changes nothing and raises nothing; an index out of range still
// raises in addon_key.
int set_one(lua_State* L, std::string_view usage, bool enabled) {
    const ResolvedAddon key = addon_key(L, 1, usage);
    if (key.row) {
        auto model = model::borrow_mut(L);
        set_enabled(*model, *key.row, enabled);
    }
    return 0;
}

int enable_addon(lua_State* L) { return set_one(L, kEnableUsage, true); }
int disable_addon(lua_State* L) { return set_one(L, kDisableUsage, false); }

// Every listed row in display order; rows hidden by the server's reply keep their flags.
int set_all(lua_State* L, bool enabled) {
    auto model = model::borrow_mut(L);
    // A copy, so the loop does not depend on the list staying unchanged while set_enabled works on
    // the whole model.
    const std::vector<size_t> listed = model->addon_list.addon_index;
    for (size_t row : listed) set_enabled(*model, row, enabled);
    return 0;
}

int enable_all_addons(lua_State* L) { return set_all(L, true); }
int disable_all_addons(lua_State* L) { return set_all(L, false); }

int reset_disabled_addons(lua_State* L) {
    auto model = model::borrow_mut(L);
    reset_enabled(*model);
    return 0;
}

// Answers 1 and nil on success, or nil and a reason. An empty failure means success, so each path
// that does not load the addon has to set one.
int load_addon(lua_State* L) {
    const ResolvedAddon key = addon_key(L, 1, kLoadUsage);
    std::optional<std::string> failure;
    if (!key.row) {
        failure = "MISSING";
    } else {
        OnDemandLoader loader = nullptr;
        {
            const auto model = model::borrow(L);
            loader = model->addon_list.on_demand_loader;
            if (!loader) {
                // No loader installed: a loaded row stays loaded, the gate still answers, and
                // anything it lets through has no way to be read.
                const Verdict v = verdict(*model, *key.row);
                // The gate is asked first: a blocked addon answers the gate's reason, even if it
                // is already loaded.
                if (!v.loadable()) failure = v.token();
                else if (!model->addon_list.addons[*key.row].loaded) failure = "MISSING";
            }
        }
        // The loader runs the addon's code, which may call back into these functions.
        if (loader) failure = loader(L, *key.row);
    }
    if (!failure) {
        lua_pushnumber(L, 1);
        lua_pushnil(L);
    } else {
        lua_pushnil(L);
        lua_str(L, *failure);
    }
    return 2;
}

}  // namespace addon_fn_detail

Step install(lua_State* L) {
    using namespace addon_fn_detail;
    const GlobalFunction functions[] = {
        {"GetNumAddOns", &get_num_addons},
        {"GetAddOnInfo", &get_addon_info},
        {"IsAddOnLoaded", &is_addon_loaded},
        {"IsAddOnLoadOnDemand", &is_addon_load_on_demand},
        {"GetAddOnDependencies", &get_addon_dependencies},
        {"GetAddOnMetadata", &get_addon_metadata},
        {"EnableAddOn", &enable_addon},
        {"DisableAddOn", &disable_addon},
        {"EnableAllAddOns", &enable_all_addons},
        {"DisableAllAddOns", &disable_all_addons},
        {"ResetDisabledAddOns", &reset_disabled_addons},
        {"LoadAddOn", &load_addon},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::addon
