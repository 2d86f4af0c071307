/*
 * Loads an addon on demand: asks the gate, loads the dependencies, runs the listed files, takes in
 * key bindings and saved variables, then fires ADDON_LOADED. load_on_demand wraps load_addon in a
 * nesting count, and the outermost call hands the collected log on. Files come through a
 * FileReader over the user's addon folder or the game archives, chosen by row. The model is shared
 * with the Lua code being run, so borrows stay in short scopes and a load copies out what it
 * needs. A bad file is logged and the load goes on; a failed dependency ends it with a token.
 */
#include "quarnel_ui/script/addon_load/load.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/bindings_xml.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/script/addon_load/chunk_run.hpp"
#include "quarnel_ui/script/addon_load/state.hpp"
#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/saved/saved.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/status.hpp"

namespace quarnel_ui::script::addon {

namespace addon_load_detail {

constexpr std::string_view load_prefix = "LoadAddOn: ";

std::string prefixed(std::string_view text) { return fmt::format("{}{}", load_prefix, text); }

// A whole file from disk: its bytes, nothing when it does not exist, or the read error's text.
struct DiskRead {
    std::optional<std::string> bytes;
    std::optional<std::string> error;
};

// The two optionals tell three outcomes apart: bytes set is a read file, error set is a failure,
// neither is an absent file. An empty file counts as read, with empty bytes.
DiskRead read_disk_file(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        // An absent file can show up as a clear error code with a not-found status or as
        // no_such_file_or_directory; both give the empty result. Other codes, such as a denied
        // permission, come back as text.
        if (!ec || ec == std::errc::no_such_file_or_directory) return {};
        return {std::nullopt, ec.message()};
    }
    if (std::filesystem::is_directory(status)) return {std::nullopt, "is a directory"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "cannot be opened"};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {std::nullopt, "read failed"};
    return {std::move(bytes), std::nullopt};
}

// What a load needs of its row, copied out so that the model is free while files run.
struct RowPlan {
    std::string name;
    bool from_archive = false;
    std::vector<std::string> dependencies;
    std::vector<std::string> files;
};

void load_bindings(lua_State* L, const std::string& name, const FileReader& reader) {
    // Bindings.xml is optional, so its absence passes without a message, unlike that of a listed
    // file. A parse failure is logged and leaves the addon's bindings unregistered, but does not
    // fail the load.
    const auto bytes = reader(loader::join_ref(name, "Bindings.xml"));
    if (!bytes) return;
    auto parsed = bindings_xml::parse(source::decode(std::string_view(*bytes)));
    if (!parsed) {
        log_error(L, fmt::format("{}/Bindings.xml: {}", name, parsed.error().message()));
        return;
    }
    model::borrow_mut(L)->addon_load->keybinds.register_bindings(name, std::move(*parsed));
}

// The row's reader, or nothing when the one it needs is not available.
std::optional<FileReader> reader_for(lua_State* L, bool from_archive) {
    auto model = model::borrow(L);
    if (from_archive) {
        if (!model->addon_list.addon_chain_reader) return std::nullopt;
        // The copied shared pointer is held by the lambda, so the reader outlives the borrow of
        // the model.
        auto chain = model->addon_list.addon_chain_reader;
        return archive_reader([chain](std::string_view path) -> std::optional<std::string> {
            auto bytes = (*chain)(path);
            if (!bytes) return std::nullopt;
            return std::string(bytes->begin(), bytes->end());
        });
    }
    if (!model->addon_list.user_addons_folder) return std::nullopt;
    return folder_reader(*model->addon_list.user_addons_folder);
}

}  // namespace addon_load_detail

// Accepts a relative path made of plain pieces. Either slash splits pieces, so "Foo\..\x.lua" is
// refused for its ".." piece, while "Foo/a..b.lua" passes because the dots are part of a longer
// name.
bool folder_path_refused(std::string_view relative) {
    if (relative.empty()) return true;
    const std::filesystem::path path{std::string(relative)};
    if (path.has_root_path() || path.has_root_name() || path.has_root_directory()) return true;
    // A drive or volume prefix ("C:", "\\?\") is refused whatever the platform reads it as.
    if (relative.find(':') != std::string_view::npos || relative.front() == '\\' || relative.front() == '/') return true;
    size_t start = 0;
    // The bound includes the size itself: after a trailing slash, as in "Foo/", the last piece is
    // empty, matches neither dot form and ends the loop.
    while (start <= relative.size()) {
        const size_t end = relative.find_first_of("/\\", start);
        const std::string_view part = relative.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "." || part == "..") return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

FileReader folder_reader(std::filesystem::path user_addons_folder) {
    // The lambda owns its copy of the root, so the reader does not depend on the model's folder
    // setting after it is made.
    return [root = std::move(user_addons_folder)](std::string_view relative) -> std::optional<std::string> {
        if (folder_path_refused(relative)) return std::nullopt;
        // As written, only '/' turned into '\': a piece spelled exactly as on disk wins over the
        // entries that differ from it in letter case alone.
        std::string path = fmt::format("{}{}", addon_path_prefix, relative);
        std::ranges::replace(path, '/', '\\');
        const auto file = quarnel_assets::world_assets::loose_addon_file(root, path);
        if (!file) return std::nullopt;
        auto read = addon_load_detail::read_disk_file(*file);
        // The error text is dropped here: to the caller, a file that could not be read looks the
        // same as one that is not there.
        return std::move(read.bytes);
    };
}

FileReader archive_reader(std::function<std::optional<std::string>(std::string_view path)> chain) {
    return [chain = std::move(chain)](std::string_view relative) -> std::optional<std::string> {
        return chain(fmt::format("{}{}", addon_path_prefix, relative));
    };
}

// Puts the message in the diagnostics record and in both the handler_errors and errors lists.
// load_failure does the same for files that are missing or do not parse, but puts them in
// warnings.
void log_error(lua_State* L, std::string_view text) {
    std::string message = addon_load_detail::prefixed(text);
    diagnostics::record_load_failure(L, message);
    auto model = model::borrow_mut(L);
    model->handler_errors.push_back(message);
    model->errors.push_back(std::move(message));
}

void load_failure(lua_State* L, std::string_view text) {
    std::string message = addon_load_detail::prefixed(text);
    diagnostics::record_load_failure(L, message);
    model::borrow_mut(L)->warnings.push_back(std::move(message));
}

// Runs the files in listed order, since later ones may rely on globals and frames the earlier ones
// made. Each failure is recorded and followed by the next file, so one bad file does not stop the
// rest.
void run_files(lua_State* L, std::string_view name, const FileReader& reader, std::span<const std::string> files,
               status::Status& status) {
    for (const std::string& listed : files) {
        // path is relative to the addon root and is what the reader takes; display adds the addon
        // prefix for the status lines.
        const std::string path = loader::join_ref(name, listed);
        const std::string display = fmt::format("{}{}", addon_path_prefix, path);
        const bool is_lua = status::runs_as_lua(path);
        const auto bytes = reader(path);
        if (!bytes) {
            status.report(status::file_failure_level, status::missing(status::install_path(display), is_lua));
            load_failure(L, fmt::format("{}/{}: not found", name, listed));
            continue;
        }
        if (is_lua) {
            // Lua failures go to the error log alone; the status collects lines for missing files
            // and for the XML branch.
            auto ran = run_addon_chunk(L, *bytes, addon_chunk_name(name, listed));
            if (!ran) log_error(L, fmt::format("{}/{}: {}", name, listed, ran.error()));
            continue;
        }
        auto parsed = framexml::parse(source::decode(std::string_view(*bytes)));
        if (!parsed) {
            status.report(status::file_failure_level, status::unparsed(status::install_path(display)));
            load_failure(L, fmt::format("{}/{}: {}", name, listed, parsed.error().message()));
            continue;
        }
        // The same reader is passed on, so files the XML refers to come from the same source,
        // folder or archive, as the XML itself.
        auto report = loader::load_into_under(L, *parsed, path, reader, addon_path_prefix);
        const bool debug = diagnostics::framexml_debug(model::borrow(L)->framexml_debug);
        // This moves from the status alone, so the warnings and errors of the report can still be
        // read below.
        std::move(report.status).close_into(status, debug, status::file_banner(status::install_path(display)));
        for (const std::string& warning : report.warnings)
            diagnostics::record_warning(L, addon_load_detail::prefixed(fmt::format("{}/{}: {}", name, listed, warning)));
        for (const std::string& error : report.errors) log_error(L, fmt::format("{}/{}: {}", name, listed, error));
    }
}

// Runs the account file before the character file, so where both assign the same global the
// character's value stays. The paths are collected under the borrow and the files run after it
// ends.
void load_saved_variables(lua_State* L, size_t row) {
    struct Candidate {
        std::filesystem::path file;
    };
    std::string name;
    std::vector<Candidate> candidates;
    {
        auto model = model::borrow(L);
        const auto& info = model->addon_list.addons.at(row);
        name = info.name;
        // A scope the TOC no longer lists is never written again, so its file only holds stale values
        // that would override the fresh ones of the other scope at every load.
        if (model->addon_list.saved_account_folder && !info.saved_variables.empty())
            candidates.push_back({*model->addon_list.saved_account_folder / (name + ".lua")});
        if (model->addon_list.saved_character_folder && !info.saved_variables_per_character.empty())
            candidates.push_back({*model->addon_list.saved_character_folder / (name + ".lua")});
    }
    for (const Candidate& candidate : candidates) {
        const std::string shown = candidate.file.string();
        auto read = addon_load_detail::read_disk_file(candidate.file);
        if (read.error) {
            log_error(L, fmt::format("{}: {}", shown, *read.error));
            // A file that exists but could not be read or run is passed to hold_saved_file. An
            // absent file, as on a first run, is skipped without that.
            saved::hold_saved_file(L, candidate.file);
            continue;
        }
        if (!read.bytes) continue;
        auto ran = run_addon_chunk(L, *read.bytes, addon_chunk_name(name, name + ".lua"));
        if (!ran) {
            log_error(L, fmt::format("{}: {}", shown, ran.error()));
            saved::hold_saved_file(L, candidate.file);
        }
    }
}

// Gives nothing on success or when the row is already loaded, else the failure token. The gate has
// judged the whole dependency chain before anything runs, and each dependency is then loaded by a
// recursive call that asks the gate again.
std::optional<std::string> load_addon(lua_State* L, size_t row) {
    addon_load_detail::RowPlan plan;
    {
        auto model = model::borrow(L);
        const auto& info = model->addon_list.addons.at(row);
        if (info.loaded) return std::nullopt;
        const Verdict verdict = addon::verdict(*model, row);
        // A refused verdict has a token, so the fallback text merely satisfies the optional.
        if (!verdict.loadable()) return verdict.token().value_or("MISSING");
        plan.name = info.name;
        plan.from_archive = info.from_archive;
        plan.dependencies = info.dependencies;
        plan.files = info.files;
    }
    // Settled before the row is marked loaded, so this early return has no mark to undo.
    auto reader = addon_load_detail::reader_for(L, plan.from_archive);
    if (!reader) return std::string("MISSING");

    // Marked before the dependencies load, so that a dependency cycle ends here.
    model::borrow_mut(L)->addon_list.addons.at(row).loaded = true;
    // With A and B needing each other, loading A marks A and loads B; B finds A marked, counts it
    // as satisfied and runs its files, and then A's files run. B therefore runs before A has
    // defined anything.
    for (const std::string& dependency : plan.dependencies) {
        std::optional<size_t> found;
        bool satisfied = false;
        {
            auto model = model::borrow(L);
            found = addon::by_name(*model, dependency);
            // Looked up afresh for each dependency, because an earlier one may have pulled this
            // one in and run Lua code of its own. Dependencies loaded before a later one fails
            // stay loaded.
            satisfied = found && model->addon_list.addons.at(*found).loaded;
        }
        std::optional<std::string> failure;
        if (!found) failure = "DEP_MISSING";
        else if (!satisfied) failure = load_addon(L, *found);
        if (!failure) continue;
        // The row does not stay marked: it did not load, and a later LoadAddOn must try again.
        model::borrow_mut(L)->addon_list.addons.at(row).loaded = false;
        // One prefix however deep the cause: a dependency's "DISABLED" becomes "DEP_DISABLED",
        // while its "DEP_MISSING" passes up as it is.
        if (failure->starts_with("DEP_")) return failure;
        return "DEP_" + *failure;
    }

    // The statuses nest: the files' lines close under the table-of-contents banner, and that block
    // closes under the addon's banner into the log shared by the whole on-demand load.
    // Dependencies have finished by now, so their blocks come first.
    status::Status files_status;
    run_files(L, plan.name, *reader, plan.files, files_status);
    const bool debug = diagnostics::framexml_debug(model::borrow(L)->framexml_debug);
    status::Status addon_status;
    std::move(files_status).close_into(addon_status, debug, status::toc_banner(status::addon_toc_path(plan.name)));
    {
        auto model = model::borrow_mut(L);
        std::move(addon_status).close_into(model->addon_load->ondemand_load_log, debug, status::addon_banner(plan.name));
    }
    addon_load_detail::load_bindings(L, plan.name, *reader);
    // Saved values run after the addon's files so that they replace the defaults those files set,
    // and before ADDON_LOADED so that its handlers already see them.
    load_saved_variables(L, row);
    const std::vector<types::ScriptValue> args{types::ScriptValue(plan.name)};
    event::fire_global(L, "ADDON_LOADED", args);
    return std::nullopt;
}

std::optional<std::string> load_on_demand(lua_State* L, size_t row) {
    // A file or event handler of this load may call LoadAddOn and come back in here; the count
    // tells that inner call from the outermost one.
    enter_ondemand(L);
    // Every Lua error of the load is caught inside it, so the count always comes back down here.
    std::optional<std::string> failure = load_addon(L, row);
    leave_ondemand(L);
    return failure;
}

void enter_ondemand(lua_State* L) { ++model::borrow_mut(L)->addon_load->ondemand_depth; }

// Example: an outer load raises the count to 1 and a nested one to 2. The inner leave brings it to
// 1 and returns; the outer leave reaches 0 and pushes the lines of both as one append.
void leave_ondemand(lua_State* L) {
    auto model = model::borrow_mut(L);
    auto& state = *model->addon_load;
    // The guard keeps a leave without a matching enter at 0 instead of going below it.
    if (state.ondemand_depth > 0) --state.ondemand_depth;
    if (state.ondemand_depth != 0 || state.ondemand_load_log.lines.empty()) return;
    // Taking the lines out and resetting the level leaves the log empty, so the next outermost
    // load does not write these lines again.
    std::vector<std::string> lines = std::exchange(state.ondemand_load_log.lines, {});
    state.ondemand_load_log.level = 0;
    model->load_log_writes.push(diagnostics::LogWrite{diagnostics::LogWriteKind::Append, std::move(lines)});
}

}  // namespace quarnel_ui::script::addon
