/*
 * Loads addons into the script host in dependency order and gathers a text for each problem met.
 * `load_discovered` settles which addons are enabled, registers the whole list with the host, then
 * drives one `Walk` over it; `Walk::load` recurses into an addon's dependencies before it reads
 * that addon's own files. Listed files go through `load_one_file`, which logs a failure, reports
 * it to the host and records it, so one bad file doesn't stop the rest. The name sets in `Walk`
 * last for the whole pass and keep an addon from running twice. Status lines travel apart from the
 * problem texts, nested from files to table of contents to addon.
 */
#include "quarnel_app/interface/ui_script/addons/walk.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/interface/ui_script/addons/discovery.hpp"
#include "quarnel_app/interface/ui_script/addons/enable_store.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/bindings_xml.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/enable_hash.hpp"
#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/script/addon_load/bindings.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/status.hpp"

namespace quarnel_app::ui_script::addons {

namespace walk_detail {

namespace status = quarnel_ui::status;
using quarnel_ui::script::UiScript;

// A top-level addon and the dependencies it pulls in run under this many VM instructions; a load
// above the second figure is logged so that slow addons can be found.
constexpr uint64_t kAddonInstructionBudget = 200'000'000;
constexpr uint64_t kSlowAddonInstructions = 1'000'000;

// The view borrows the vector's storage, so `bytes` has to outlive every use of the result.
std::string_view as_text(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Folder addons are the player's own: their load failures are warnings. A failure of the layer,
// the core or an archive addon is the program's or the game's and logged as an error.
void log_load_failure(const Addon& addon, const std::string& message) {
    if (addon.source.kind == Source::Kind::Folder)
        engine::log::warn("ui_script: {}", message);
    else
        engine::log::error("ui_script: {}", message);
}

// The separator goes in only once `out` holds text: {"A", "B"} with " → " gives "A → B", and an
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += separator;
        out += name;
    }
    return out;
}

// One listed file: its problems and their kinds added to `out`, its load-log lines written into `into`.
void load_one_file(const Addon& addon, UiScript& host, std::string_view prefix, const std::string& reference,
                   status::Status& into, const ArchiveReader& archives, bool debug, FilesLoad& out) {
    std::vector<std::string>& problems = out.problems;
    const std::string path = quarnel_ui::loader::join_ref(prefix, reference);
    const std::string shown = status::install_path(path);
    const bool lua = is_lua(reference);
    const auto bytes = addon.read(path, layer_files(), archives);
    if (!bytes) {
        into.report(status::file_failure_level, status::missing(shown, lua));
        std::string message = fmt::format("{}/{}: not found", addon.name, reference);
        log_load_failure(addon, message);
        host.report_load_failure(message);
        // The text is copied into the list for its kind first and moved into `problems` last,
        // because the move leaves `message` without a usable value. The failure blocks below keep
        // the same order.
        out.missing.push_back(message);
        problems.push_back(std::move(message));
        return;
    }
    if (lua) {
        // Lua takes a chunk name that starts with "@" as a file name when it words error messages
        // and tracebacks, so a script outside the layer is shown there by its install path.
        const std::string chunk_name = addon.source.kind == Source::Kind::Layer
                                           ? quarnel_ui::script::addon_chunk_name(addon.name, reference)
                                           : "@" + shown;
        if (const auto ran = host.run_chunk_named(*bytes, chunk_name); !ran) {
            // Script errors are logged as errors for folder addons too; only files that can't be
            // read go through `log_load_failure`. The failure reaches the host as a script error
            // and adds no line to `into`.
            std::string message = fmt::format("{}/{}: {}", addon.name, reference, ran.error().message);
            engine::log::error("ui_script: {}", message);
            host.report_script_error(message);
            out.errors.push_back(message);
            problems.push_back(std::move(message));
        } else {
            engine::log::info("ui_script: {}/{} ran", addon.name, reference);
        }
        return;
    }
    const auto parsed = quarnel_ui::framexml::parse(quarnel_ui::source::decode(as_text(*bytes)));
    if (!parsed) {
        into.report(status::file_failure_level, status::unparsed(shown));
        std::string message = fmt::format("{}/{}: {}", addon.name, reference, parsed.error().message());
        engine::log::error("ui_script: parsing {}", message);
        host.report_load_failure(message);
        out.errors.push_back(message);
        problems.push_back(std::move(message));
        return;
    }
    // Every file the document references comes from the same addon.
    auto report = quarnel_ui::loader::load_in(
        host, *parsed, path, [&addon, &archives](std::string_view referenced) -> std::optional<std::string> {
            // `referenced` is read as the loader passes it, with no prefix joined here.
            auto found = addon.read(referenced, layer_files(), archives);
            if (!found) return std::nullopt;
            return std::string(found->begin(), found->end());
        });
    // Only the `status` member is moved from; the trace, warning, missing and error lists read
    // below are still intact.
    std::move(report.status).close_into(into, debug, status::file_banner(shown));
    for (const std::string& note : report.creation_trace)
        engine::log::info("ui_script({}/{}): {}", addon.name, reference, note);
    // Warnings stay out of `problems`, so a caller that keeps just that list, as
    // `load_files_under` does, learns of them only through the log and the host.
    for (const std::string& warning : report.warnings) {
        engine::log::warn("ui_script({}/{}): {}", addon.name, reference, warning);
        std::string message = fmt::format("{}/{}: {}", addon.name, reference, warning);
        host.report_warning(message);
        out.warnings.push_back(std::move(message));
    }
    for (const std::string& failure : report.missing) {
        std::string message = fmt::format("{}/{}: {}", addon.name, reference, failure);
        log_load_failure(addon, message);
        host.report_load_failure(message);
        out.missing.push_back(message);
        problems.push_back(std::move(message));
    }
    for (const std::string& error : report.errors) {
        engine::log::error("ui_script({}/{}): {}", addon.name, reference, error);
        std::string message = fmt::format("{}/{}: {}", addon.name, reference, error);
        host.report_script_error(message);
        out.errors.push_back(message);
        problems.push_back(std::move(message));
    }
    // Reached for each document that parsed, so the frames of one with errors are counted as well.
    out.frames_materialized += report.frames_materialized;
    engine::log::info("ui_script: {}/{} loaded ({} frames materialized)", addon.name, reference,
                      report.frames_materialized);
}

// Names match without regard to ASCII case, and the first match wins: a dependency written "foo"
// finds the addon "Foo". `Walk::load` goes on with the found addon's own spelling, which is why
// its `loaded`, `failed` and `stack` can compare names exactly.
const Addon* find_addon(const std::vector<Addon>& all, std::string_view name) {
    for (const Addon& addon : all)
        if (quarnel_bytes::ascii_iequals(addon.name, name)) return &addon;
    return nullptr;
}

// Gives the key form of `Walk::disabled`. The code that fills the set and the code that looks
// names up must both use it, or a disabled addon would be loaded.
std::string ascii_lowered(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = quarnel_bytes::ascii_lower(c);
    return out;
}

// The addon's Bindings.xml, when it has one, registered under its name.
void load_addon_bindings(const Addon& addon, UiScript& host, std::string_view prefix, const ArchiveReader& archives,
                         std::vector<std::string>& problems) {
    const auto bytes = addon.read(quarnel_ui::loader::join_ref(prefix, "Bindings.xml"), layer_files(), archives);
    // An absent file is the normal case for an addon without key bindings, so it is neither logged
    // nor added to `problems`.
    if (!bytes) return;
    auto parsed = quarnel_ui::bindings_xml::parse(quarnel_ui::source::decode(as_text(*bytes)));
    if (!parsed) {
        std::string message = fmt::format("{}/Bindings.xml: {}", addon.name, parsed.error().message());
        engine::log::error("ui_script: {}", message);
        host.report_load_failure(message);
        problems.push_back(std::move(message));
        return;
    }
    quarnel_ui::script::addon::register_addon_bindings(host, addon.name, std::move(*parsed));
}

// The character's own hash from the store, copied; empty when the store lacks the character.
quarnel_ui::script::addon::EnableHash character_hash(const EnableStore& store, std::string_view character) {
    for (const EnableStore::Character& c : store.characters)
        if (quarnel_bytes::ascii_iequals(c.name, character)) return c.hash;
    return {};
}

}  // namespace walk_detail

// An archive addon "Foo" gets "Interface/AddOns/Foo". File references and Bindings.xml must be
// joined to the same result, so `Walk::load` works it out once for both.
std::string walk_prefix(const Addon& addon) {
    if (addon.source.kind == Source::Kind::Chain) return "Interface/AddOns/" + addon.name;
    return addon.prefix();
}

// Goes through the files in list order and carries on after a failure, so `problems` may hold
// texts from several files, in the order they arose.
FilesLoad load_files_reporting(const Addon& addon, quarnel_ui::script::UiScript& host, std::string_view prefix,
                               std::span<const std::string> files, quarnel_ui::status::Status& status,
                               const ArchiveReader& archives) {
    const bool debug = host.framexml_debug();
    FilesLoad out;
    for (const std::string& reference : files)
        walk_detail::load_one_file(addon, host, prefix, reference, status, archives, debug, out);
    return out;
}

std::vector<std::string> load_files_under(const Addon& addon, quarnel_ui::script::UiScript& host,
                                          std::string_view prefix, std::span<const std::string> files,
                                          quarnel_ui::status::Status& status, const ArchiveReader& archives) {
    return load_files_reporting(addon, host, prefix, files, status, archives).problems;
}

// Joins references to the addon's own `prefix()`, not to `walk_prefix`, and reads archives through
// the process's reader. The addon pass calls `load_files_under` directly because it needs both to
// differ.
std::vector<std::string> Addon::load_files_into(quarnel_ui::script::UiScript& host, std::span<const std::string> files,
                                                quarnel_ui::status::Status& status) const {
    return load_files_under(*this, host, prefix(), files, status, archive_reader());
}

// Drops the status lines only; problems are still logged, reported to the host and returned.
std::vector<std::string> Addon::load_files(quarnel_ui::script::UiScript& host, std::span<const std::string> files) const {
    quarnel_ui::status::Status thrown_away;
    return load_files_into(host, files, thrown_away);
}

// Works depth first: refusals, then dependencies, then the addon's own files. If A requires B and
// B requires C, loading A runs C, B, A, and a later call for B returns false at the `loaded`
// check. Note the sense of the result: true means not loaded. `all` must not change during the
// call, since `addon` refers into it.
bool Walk::load(quarnel_ui::script::UiScript& host, const std::vector<Addon>& all, std::string_view name) {
    namespace status = quarnel_ui::status;
    const Addon* found = walk_detail::find_addon(all, name);
    // A dependency nobody has fails quietly here; the addon that needs it says so.
    if (!found) return true;
    const Addon& addon = *found;
    // `loaded` has to be asked before `failed`, because a name can be in both. If A and B name
    // each other as optional, the inner visit to A enters it in `failed` as a cycle, yet A goes on
    // to load once B is done.
    if (loaded.contains(addon.name)) return false;
    if (failed.contains(addon.name)) return true;
    // A disabled addon goes into `failed` without a problem text of its own; an addon that
    // requires it adds one at its dependency check.
    if (disabled.contains(walk_detail::ascii_lowered(addon.name))) {
        engine::log::info("ui_script: {} is disabled — not loaded", addon.name);
        failed.insert(addon.name);
        return true;
    }
    // Any difference refuses the addon, newer as well as older: against 11200, both 11100 and
    // 11300 are turned away. The test comes before the dependencies, so a refused addon pulls
    // nothing in.
    if (refuse_out_of_date && addon.toc.interface_version() != kClientInterfaceVersion) {
        engine::log::info("ui_script: {} is out of date (## Interface: {}, client {}) — not loaded (the AddOns "
                          "screen's 'Load out of date AddOns' loads it anyway)",
                          addon.name, addon.toc.interface_version(), kClientInterfaceVersion);
        failed.insert(addon.name);
        return true;
    }
    // Meeting a name that is still on the stack means the addon was reached through its own
    // dependencies. If A requires B and B requires A, the second visit to A finds the stack at A,
    // B and reports "A → B → A"; B and then the outer A fail in turn on their required dependency.
    if (std::ranges::find(stack, addon.name) != stack.end()) {
        std::string message =
            fmt::format("{}: dependency cycle ({} → {})", addon.name, walk_detail::joined(stack, " → "), addon.name);
        engine::log::error("ui_script: {}", message);
        host.report_load_failure(message);
        problems.push_back(std::move(message));
        failed.insert(addon.name);
        return true;
    }

    // The name must be on the stack while the dependencies load, or a cycle would recurse without
    // end.
    stack.push_back(addon.name);
    // The result is ignored on purpose of order alone: an optional dependency that can load runs
    // first, and one that is missing or failed doesn't hold this addon back.
    for (const std::string& optional : addon.toc.optional_dependencies()) load(host, all, optional);
    std::optional<std::string> failed_dependency;
    for (const std::string& required : addon.toc.dependencies()) {
        // The first failure ends the loop, so required addons listed after it aren't pulled in on
        // behalf of this one.
        if (load(host, all, required)) {
            failed_dependency = required;
            break;
        }
    }
    // Popped before the failure is looked at, so both ways out leave the stack as they found it.
    stack.pop_back();
    if (failed_dependency) {
        std::string message = fmt::format("{}: required dependency {} is missing or failed", addon.name, *failed_dependency);
        engine::log::error("ui_script: {}", message);
        host.report_load_failure(message);
        problems.push_back(std::move(message));
        failed.insert(addon.name);
        return true;
    }

    const bool debug = host.framexml_debug();
    const std::string prefix = walk_prefix(addon);
    status::Status files_status;
    // Problems in the files don't make the addon fail. It still ends up in `loaded`, and addons
    // that require it go on to load.
    for (std::string& problem : load_files_under(addon, host, prefix, addon.toc.files(), files_status, archives))
        problems.push_back(std::move(problem));
    status::Status toc_status;
    // Status closes from the inside out: the files' lines under the table of contents, then that
    // under the addon. Each object is moved from as it closes, so these steps can't be reordered.
    std::move(files_status).close_into(toc_status, debug, status::toc_banner(status::addon_toc_path(addon.name)));
    status::Status addon_status;
    std::move(toc_status).close_into(addon_status, debug, status::addon_banner(addon.name));
    host.report_load_status(std::move(addon_status));

    walk_detail::load_addon_bindings(addon, host, prefix, archives, problems);
    // Saved variables come after the files, so that values the files assign while running don't
    // replace them, and before "ADDON_LOADED", so that its handlers run with them in place.
    host.load_addon_saved_variables(addon.name);

    // The addon is marked here and in the host before the event fires, so a handler runs when the
    // addon already counts as loaded.
    loaded.insert(addon.name);
    host.mark_addon_loaded(addon.name);
    host.fire_event("ADDON_LOADED", {quarnel_ui::script::types::ScriptValue(addon.name)});
    return false;
}

PassFolders PassFolders::of(const std::optional<CharacterIdentity>& identity) {
    return {root(), local_state::addon_saved_account_dir(),
            identity ? local_state::addon_saved_character_dir(identity->realm, identity->character) : std::nullopt};
}

std::vector<std::string> load_discovered(quarnel_ui::script::UiScript& host, std::vector<Addon> addons,
                                         const std::optional<CharacterIdentity>& identity,
                                         std::vector<std::string> character_names, bool refuse_out_of_date,
                                         ArchiveReader archives) {
    const PassFolders folders = PassFolders::of(identity);
    return load_discovered(host, std::move(addons), identity, std::move(character_names), refuse_out_of_date,
                           std::move(archives), folders);
}

std::vector<std::string> load_discovered(quarnel_ui::script::UiScript& host, std::vector<Addon> addons,
                                         const std::optional<CharacterIdentity>& identity,
                                         std::vector<std::string> character_names, bool refuse_out_of_date,
                                         ArchiveReader archives, const PassFolders& folders) {
    std::vector<quarnel_ui::script::addon::AddOnInfo> infos;
    infos.reserve(addons.size());
    // `infos[i]` and `addons[i]` describe the same addon; the loop that sets `enabled` relies on
    // this shared order.
    for (const Addon& addon : addons) infos.push_back(info_for(addon));

    // `archives` is copied here, not moved, because the walk below still needs it.
    host.set_addon_chain_reader(std::make_shared<const quarnel_ui::script::addon::ChainReader>(archives));

    if (identity && std::ranges::none_of(character_names, [&identity](const std::string& n) {
            return quarnel_bytes::ascii_iequals(n, identity->character);
        }))
        character_names.push_back(identity->character);
    const EnableStore store =
        EnableStore::load(identity ? std::string_view(identity->realm) : std::string_view(), character_names);

    std::set<std::string> disabled;
    // Without an identity the store isn't asked and the default state from the addon's table of
    // contents decides.
    for (size_t i = 0; i < infos.size(); ++i) {
        const bool fallback = addons[i].toc.default_state();
        infos[i].enabled = identity ? store.enabled_for(infos[i].name, fallback, identity->character) : fallback;
        if (!infos[i].enabled) disabled.insert(walk_detail::ascii_lowered(infos[i].name));
    }

    // Has to follow the loop above, since `infos` is moved away here with its `enabled` flags, and
    // to precede the walk, so that the host knows the full list before any addon code runs.
    host.register_addons(std::move(infos), folders.user_addons, folders.saved_account, folders.saved_character);
    host.set_addon_enable_hash(identity ? walk_detail::character_hash(store, identity->character)
                                        : quarnel_ui::script::addon::EnableHash{});

    // Returns only after registration, so the host gets its folders, reader and enable hash even
    // when no addon was found.
    if (addons.empty()) return {};
    std::vector<std::string> names;
    names.reserve(addons.size());
    for (const Addon& addon : addons) names.push_back(addon.name);
    engine::log::info("ui_script: {} addon(s) found: {}", addons.size(), walk_detail::joined(names, ", "));

    Walk walk;
    walk.disabled = std::move(disabled);
    walk.refuse_out_of_date = refuse_out_of_date;
    walk.archives = std::move(archives);
    for (const Addon& addon : addons) {
        // Tested only for addons reached from this loop. `Walk::load` doesn't look at the flag, so
        // a load-on-demand addon that another one depends on is loaded with it.
        if (addon.toc.load_on_demand()) {
            engine::log::info("ui_script: {} is LoadOnDemand — not loaded (no LoadAddOn() yet)", addon.name);
            continue;
        }
        // Set once for each addon of this loop and not inside `Walk::load`, so dependencies loaded
        // by recursion draw on the same budget.
        host.set_instruction_budget(walk_detail::kAddonInstructionBudget);
        walk.load(host, addons, addon.name);
        if (const uint64_t used = host.instructions_used(); used > walk_detail::kSlowAddonInstructions)
            engine::log::info("ui_script: {} spent {} VM instructions loading", addon.name, used);
    }
    // The explicit move is needed because a member of a local object isn't moved implicitly on
    // return; without it the list would be copied.
    return std::move(walk.problems);
}

std::vector<std::string> load_third_party(quarnel_ui::script::UiScript& host,
                                          const std::optional<CharacterIdentity>& identity,
                                          std::vector<std::string> character_names, bool refuse_out_of_date) {
    return load_discovered(host, discover(), identity, std::move(character_names), refuse_out_of_date,
                           archive_reader());
}

}  // namespace quarnel_app::ui_script::addons
