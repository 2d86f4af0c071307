// Expansion of elements with their templates, the creation of frames through the interface's own
// CreateFrame, the names of a frame for "$parent", and display texts looked up in the GlobalStrings.
#include "quarnel_ui/loader.hpp"

#include <lua.hpp>

#include <string>
#include <utility>

#include <fmt/format.h>

#include "quarnel_ui/framexml_expand.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader {

namespace create_detail {

// How far up the tree the inherited name is looked for.
constexpr int max_parent_steps = 64;

// Inside a protected call: pushes target[method] and raises the attempt-to-call message when it is
// not a function; leaves the function and then the target on the stack.
void push_method(lua_State* L, const LuaRef& target, const char* method) {
    target.push();
    lua_getfield(L, -1, method);
    if (lua_type(L, -1) != LUA_TFUNCTION)
        luaL_error(L, "attempt to call a %s value (function '%s')", luaL_typename(L, -1), method);
    lua_insert(L, -2);
}

// target:GetName() when it gives a string.
std::optional<std::string> name_of(lua_State* L, const LuaRef& target) {
    std::optional<std::string> name;
    const script::Step called = script::protect(L, [&](lua_State* state) {
        push_method(state, target, "GetName");
        lua_call(state, 1, 1);
        if (lua_type(state, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(state, -1, &length);
            name.emplace(text, length);
        }
    });
    if (!called) return std::nullopt;
    return name;
}

// target:GetParent() when it gives a table.
std::optional<LuaRef> parent_of(lua_State* L, const LuaRef& target) {
    std::optional<LuaRef> parent;
    const script::Step called = script::protect(L, [&](lua_State* state) {
        push_method(state, target, "GetParent");
        lua_call(state, 1, 1);
        if (lua_istable(state, -1)) parent = LuaRef::pop(state);
    });
    if (!called) return std::nullopt;
    return parent;
}

// The name of the frame's nearest named ancestor; none when no ancestor within reach has one.
std::optional<std::string> inherited_name_of(lua_State* L, const LuaRef& frame) {
    std::optional<LuaRef> current = frame.share();
    for (int step = 0; step < max_parent_steps; ++step) {
        std::optional<LuaRef> parent = parent_of(L, *current);
        if (!parent) break;
        if (std::optional<std::string> name = name_of(L, *parent)) return name;
        current = std::move(parent);
    }
    return std::nullopt;
}

// A registered template of that name: exactly, else ignoring ASCII letter case (the smallest such
// name, so that the answer does not hang on the map's order).
const Element* find_template_element(const script::model::Model& model, std::string_view name) {
    const auto* found = model.find_template(name);
    return found ? &found->second : nullptr;
}

bool is_key_shaped(std::string_view text) {
    if (text.size() < 2) return false;
    bool letter = false;
    for (const char c : text) {
        if (c >= 'A' && c <= 'Z') letter = true;
        else if (!((c >= '0' && c <= '9') || c == '_')) return false;
    }
    return letter;
}

}  // namespace create_detail

Element Loader::expand(const Element& element) {
    Element merged;
    expand_into(merged, element);
    return merged;
}

void Loader::expand_into(Element& merged, const Element& element) {
    std::vector<std::string> found;
    {
        const script::model::ModelRef model = script::model::borrow(lua);
        // The model's own ordered map answers exact names; the first lookup that misses builds
        // the view that folds letter case (smallest name first, as `find_template` answers).
        struct Lookup {
            const script::model::Model& model;
            Loader& loader;
        } lookup{*model, *this};
        framexml::TemplateSource source;
        source.context = &lookup;
        source.find = [](const void* context, std::string_view name) -> const Element* {
            const auto& [templates_of, loader] = *static_cast<const Lookup*>(context);
            const auto& templates = templates_of.template_elements;
            if (const auto exact = templates.find(name); exact != templates.end()) return &exact->second;
            if (!loader.template_view_ || loader.template_view_size_ != templates.size()) {
                loader.template_view_.emplace();
                for (const auto& [key, tmpl] : templates) loader.template_view_->insert(key, &tmpl);
                loader.template_view_size_ = templates.size();
            }
            return loader.template_view_->find(name);
        };
        source.known = [](const void* context, std::string_view name) {
            return static_cast<const Lookup*>(context)->model.font_elements.contains(name);
        };
        framexml::expand_from_into(merged, element, source, found);
    }
    for (std::string& warning : found) report.warnings.push_back(std::move(warning));
}

Element Loader::expand_region(const Element& element) {
    std::optional<Element> held;
    const Element& result = expanded_region(element, held);
    if (held) return std::move(*held);
    return result;
}

const Element& Loader::expanded(const Element& element, std::optional<Element>& held) {
    // Without an `inherits` expansion is a plain copy, with nothing to report.
    if (const auto inherits = element.attr("inherits"); !inherits || inherits->empty()) return element;
    held = expand(element);
    return *held;
}

void Loader::materialize_top(const Element& element) {
    const auto inherits = element.attr("inherits");
    if (!inherits || inherits->empty() || top_frame_scratch_busy_) {
        std::optional<Element> held;
        (void)materialize(expanded(element, held), nullptr, "Top");
        return;
    }
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(top_frame_scratch_busy_);
    expand_into(top_frame_scratch_, element);
    (void)materialize(top_frame_scratch_, nullptr, "Top");
}

const Element& Loader::expanded_region(const Element& element, std::optional<Element>& held) {
    const std::optional<std::string_view> inherits = element.attr("inherits");
    if (!inherits || inherits->empty()) return element;
    bool known = false;
    {
        const script::model::ModelRef model = script::model::borrow(lua);
        known = create_detail::find_template_element(*model, *inherits) != nullptr;
    }
    if (!known) return element;
    held = expand(element);
    return *held;
}

FrameNames Loader::frame_names(const LuaRef& frame) {
    FrameNames names;
    names.own = create_detail::name_of(lua, frame);
    if (std::optional<std::string> inherited = create_detail::inherited_name_of(lua, frame))
        names.inherited = std::move(*inherited);
    return names;
}

std::string Loader::resolve_text(std::string_view text, std::string_view label) {
    std::optional<std::string> global;
    const script::Step read = script::protect(lua, [&](lua_State* state) {
        lua_pushlstring(state, text.data(), text.size());
        lua_gettable(state, LUA_GLOBALSINDEX);
        if (lua_type(state, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char* value = lua_tolstring(state, -1, &length);
            global.emplace(value, length);
        }
    });
    if (read && global) return std::move(*global);
    if (create_detail::is_key_shaped(text)) {
        std::string key = "gs:";
        key.append(text);
        warn_once(std::move(key),
                  fmt::format("{}: text=\"{}\" is shaped like a GlobalStrings key but no such string global exists "
                              "\u2014 showing the key",
                              label, text));
    }
    return std::string(text);
}

std::optional<LuaRef> Loader::materialize(const Element& element, const LuaRef* parent_in,
                                          std::string_view parent_name_in) {
    // 1. The kind.
    if (!script::object::registered_frame_kind(lua, element.tag)) {
        report.warnings.push_back(fmt::format("Unknown frame type: {}", element.tag));
        return std::nullopt;
    }

    // 2. The parent: the caller's, or the frame a `parent` attribute names.
    std::optional<LuaRef> parent;
    if (parent_in != nullptr) parent = parent_in->share();
    std::string parent_name(parent_name_in);
    if (const auto attr = element.attr("parent"); attr && !attr->empty()) {
        std::optional<LuaRef> named;
        const script::Step read = script::protect(lua, [&](lua_State* state) {
            lua_pushlstring(state, attr->data(), attr->size());
            lua_gettable(state, LUA_GLOBALSINDEX);
            if (!lua_istable(state, -1)) return;
            lua_rawgeti(state, -1, 0);
            const bool framed = lua_type(state, -1) == LUA_TLIGHTUSERDATA;
            lua_pop(state, 1);
            if (framed) named = LuaRef::pop(state);
        });
        if (!read || !named) {
            report.warnings.push_back(fmt::format("Couldn't find frame parent: {}", *attr));
            parent.reset();
            parent_name = "Top";
        } else {
            // A named parent's own name is what "$parent" means; its ancestors are asked only
            // when it has none.
            std::optional<std::string> own = create_detail::name_of(lua, *named);
            if (own && !own->empty()) parent_name = std::move(*own);
            else parent_name = create_detail::inherited_name_of(lua, *named).value_or("Top");
            parent = std::move(named);
        }
    }

    // 3. The name.
    std::optional<std::string> name;
    if (const auto attr = element.attr("name")) name = framexml::resolve_name(*attr, parent_name);

    // A load that has made as many frames as its files allow makes no more (said once).
    if (frame_allowance_ == 0) {
        if (std::exchange(allowance_reported_, true)) return std::nullopt;
        report.errors.push_back(fmt::format("<{}>{}: not created: this load made more frames than its files describe",
                                            element.tag, name ? fmt::format(" name=\"{}\"", *name) : std::string()));
        return std::nullopt;
    }

    // 4 and 5. CreateFrame itself, read and called in one protected step.
    std::optional<LuaRef> frame;
    std::optional<std::string> missing_reason;
    bool calling = false;
    const script::Step made = script::protect(lua, [&](lua_State* state) {
        lua_getfield(state, LUA_GLOBALSINDEX, "CreateFrame");
        if (lua_type(state, -1) != LUA_TFUNCTION) {
            missing_reason = fmt::format("the global is a {} value, not a function", luaL_typename(state, -1));
            return;
        }
        // From here a failure is the call's, not the global's.
        calling = true;
        lua_pushlstring(state, element.tag.data(), element.tag.size());
        if (name) lua_pushlstring(state, name->data(), name->size());
        else lua_pushnil(state);
        if (parent) parent->push();
        else lua_pushnil(state);
        lua_call(state, 3, 1);
        if (!lua_istable(state, -1))
            luaL_error(state, "expected a frame table back, got a %s value", luaL_typename(state, -1));
        frame = LuaRef::pop(state);
    });
    if (!calling) {
        report.errors.push_back(fmt::format("CreateFrame global missing: {}",
                                            made ? missing_reason.value_or("") : made.error().message));
        return std::nullopt;
    }
    if (!made) {
        const std::string named = name ? fmt::format(" name=\"{}\"", *name) : std::string();
        report.errors.push_back(fmt::format("CreateFrame(<{}>{}): {}", element.tag, named, made.error().message));
        return std::nullopt;
    }

    // 6. Counted, and traced while FrameXML debugging is on.
    ++report.frames_materialized;
    --frame_allowance_;
    const std::string label = name ? *name : fmt::format("<{}>", element.tag);
    if (script::model::borrow(lua)->framexml_debug > 0) {
        std::string line = fmt::format("-- Creating {} named {}", element.tag, label);
        report.status.lines.push_back(line);
        report.creation_trace.push_back(std::move(line));
    }

    // 7. Decoration, with what "$parent" means for the frame's children.
    const std::string children_parent = name ? *name : parent_name;
    decorate(element, *frame, children_parent, parent_name, label);
    return frame;
}

}  // namespace quarnel_ui::loader
