// The loader's document walk: includes, script files, inline scripts, fonts, templates and frames,
// with the path joining and chunk naming they need, the entry points and the registry references
// the loader keeps Lua tables in.
#include "quarnel_ui/loader.hpp"

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "quarnel_ui/source.hpp"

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
    : current_path(std::move(path)), lua(L), provider(std::move(provider_in)), root_prefix(std::move(prefix)) {
    if (!current_path.empty()) walking_.push_back(current_path);
}

std::string Loader::status_path(std::string_view path) const {
    std::string shown = root_prefix;
    shown.append(path);
    std::ranges::replace(shown, '/', '\\');
    return shown;
}

void Loader::warn_once(std::string key, std::string message) {
    if (warned.insert(std::move(key)).second) report.warnings.push_back(std::move(message));
}

namespace driver_detail {

// The elements of the tree, the root included; walked without recursion.
uint64_t element_count(const framexml::Element& root) {
    uint64_t count = 0;
    std::vector<const framexml::Element*> pending{&root};
    while (!pending.empty()) {
        const framexml::Element* element = pending.back();
        pending.pop_back();
        ++count;
        for (const framexml::Element& child : element->children) pending.push_back(&child);
    }
    return count;
}

// How deep includes may nest: far beyond any real interface, well short of the native stack.
constexpr std::size_t max_include_depth = 64;

std::string backslashed(std::string_view path) {
    std::string shown(path);
    std::ranges::replace(shown, '/', '\\');
    return shown;
}

// A path that still climbs above the interface root after joining.
bool leaves_root(std::string_view path) { return path == ".." || path.starts_with("../"); }

// The folder of a document path: everything before its last '/'.
std::string_view folder_of(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

bool same_path(std::string_view a, std::string_view b) {
    // Interface paths name the same file whatever their letter case.
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Loads the text as a chunk under the name and calls it.
script::Step run_named(lua_State* L, std::string_view code, std::string_view chunk_name) {
    if (script::Step loaded = script::stdlib::load_source(L, code, chunk_name); !loaded) return loaded;
    return script::pcall_step(L, 0, 0);
}

}  // namespace driver_detail

script::Step Loader::run(lua_State* L, std::string_view code, std::string_view path) {
    std::string name = "@";
    name += driver_detail::backslashed(path);
    return driver_detail::run_named(L, code, name);
}

void Loader::load_doc(const ParsedDocument& document) {
    uint64_t elements = 0;
    for (const framexml::TopLevel& item : document.items) {
        std::visit([&](const auto& entry) {
            if constexpr (requires { entry.element; }) elements += driver_detail::element_count(entry.element);
        }, item);
    }
    const uint64_t grant = elements > UINT64_MAX / kFramesPerElement ? UINT64_MAX : elements * kFramesPerElement;
    frame_allowance_ = grant > UINT64_MAX - frame_allowance_ ? UINT64_MAX : frame_allowance_ + grant;
    for (const framexml::TopLevel& item : document.items) {
        if (const auto* inc = std::get_if<framexml::Include>(&item)) {
            include(*inc);
        } else if (const auto* scr = std::get_if<framexml::Script>(&item)) {
            if (scr->file) script_file(*scr);
            else inline_script(*scr);
        } else if (const auto* font = std::get_if<framexml::Font>(&item)) {
            do_font(font->element);
        } else if (const auto* tmpl = std::get_if<framexml::Template>(&item)) {
            register_template(tmpl->element);
        } else if (const auto* frame = std::get_if<framexml::Frame>(&item)) {
            materialize_top(frame->element);
        }
    }
}

void Loader::include(const framexml::Include& item) {
    const std::string path = join_ref(driver_detail::folder_of(current_path), item.file);
    const bool is_lua = status::runs_as_lua(path);
    auto report_missing = [&] {
        report.status.report(status::file_failure_level, status::missing(status_path(path), is_lua));
        report.missing.push_back(fmt::format(
            "<Include file=\"{}\">: no provider hit for \"{}\"; the whole document it names is missing", item.file, path));
    };
    // A path that climbs out of the interface root is never asked for.
    if (driver_detail::leaves_root(path)) return report_missing();
    if (std::ranges::any_of(walking_, [&](const std::string& open) { return driver_detail::same_path(open, path); })) {
        report.errors.push_back(fmt::format(
            "<Include file=\"{}\">: \"{}\" is already being loaded; a document cannot include itself", item.file, path));
        return;
    }
    if (!is_lua && walking_.size() >= driver_detail::max_include_depth) {
        report.errors.push_back(fmt::format("<Include file=\"{}\">: includes nest deeper than {} documents",
                                            item.file, driver_detail::max_include_depth));
        return;
    }
    const std::optional<std::string> bytes = provider ? provider(path) : std::nullopt;
    if (!bytes) return report_missing();
    if (is_lua) {
        if (script::Step ran = run(lua, source::chunk(*bytes), path); !ran)
            report.errors.push_back(fmt::format("<Include file=\"{}\">: {}", item.file, ran.error().message));
        return;
    }
    const std::string text = source::decode(std::string_view(*bytes));
    auto parsed = framexml::parse(text);
    if (!parsed) {
        report.status.report(status::file_failure_level, status::unparsed(status_path(path)));
        report.errors.push_back(fmt::format("<Include file=\"{}\">: {}", item.file, parsed.error().message()));
        return;
    }
    for (std::string& warning : parsed->warnings) report.warnings.push_back(std::move(warning));
    std::string saved_path = std::exchange(current_path, path);
    status::Status saved_status = std::exchange(report.status, status::Status{});
    walking_.push_back(path);
    load_doc(*parsed);
    walking_.pop_back();
    current_path = std::move(saved_path);
    status::Status included = std::exchange(report.status, std::move(saved_status));
    const bool always_banner = script::model::borrow(lua)->framexml_debug > 0;
    std::move(included).close_into(report.status, always_banner, status::file_banner(status_path(path)));
}

void Loader::script_file(const framexml::Script& item) {
    const std::string& file = *item.file;
    const std::string path = join_ref(driver_detail::folder_of(current_path), file);
    const std::optional<std::string> bytes =
        driver_detail::leaves_root(path) || !provider ? std::nullopt : provider(path);
    if (!bytes) {
        report.status.report(status::file_failure_level, status::missing(status_path(path), true));
        report.missing.push_back(fmt::format(
            "<Script file=\"{}\">: no provider hit for \"{}\"; every handler in it is missing", file, path));
        return;
    }
    if (script::Step ran = run(lua, source::chunk(*bytes), path); !ran)
        report.errors.push_back(fmt::format("<Script file=\"{}\">: {}", file, ran.error().message));
}

void Loader::inline_script(const framexml::Script& item) {
    // Leading line feeds put Lua's line numbers on the document's lines.
    const uint32_t line = item.start.line;
    std::string code(line > 1 ? line - 1 : 0, '\n');
    code += item.text;
    std::string name = driver_detail::backslashed(current_path);
    name += ":<Scripts>";
    if (script::Step ran = driver_detail::run_named(lua, code, name); !ran)
        report.errors.push_back(fmt::format("inline <Script>: {}", ran.error().message));
}

void Loader::register_template(const Element& element) {
    const std::optional<std::string_view> name = element.attr("name");
    if (!name) return;
    const std::string key(*name);
    {
        script::model::ModelMut model = script::model::borrow_mut(lua);
        model->template_elements.insert_or_assign(key, element);
    }
    template_view_.reset();
}

// ---- entry points ------------------------------------------------------------------------------------

LoadReport load_into_under(lua_State* L, const ParsedDocument& document, std::string_view path, Provider provider,
                           std::string_view root_prefix) {
    Loader loader(L, std::move(provider), std::string(path), std::string(root_prefix));
    loader.report.warnings = document.warnings;
    script::host::LuaEntry entry(L);
    // Every Lua call of the walk is protected on its own; this catches what escapes them (an
    // exhausted allocator), so that the report so far still comes back.
    script::Step walked = script::protect(L, [&](lua_State*) { loader.load_doc(document); });
    if (!walked) loader.report.errors.push_back(fmt::format("load stopped: {}", walked.error().message));
    loader.deferred_anchors.clear();
    return std::move(loader.report);
}

LoadReport load_into(lua_State* L, const ParsedDocument& document, std::string_view path, Provider provider) {
    return load_into_under(L, document, path, std::move(provider), {});
}

LoadReport load_in(script::UiScript& host, const ParsedDocument& document, std::string_view path, Provider provider) {
    return load_into(host.lua(), document, path, std::move(provider));
}

LoadReport load(script::UiScript& host, const ParsedDocument& document, Provider provider) {
    return load_into(host.lua(), document, {}, std::move(provider));
}

}  // namespace quarnel_ui::loader
