// The scripted probe: one addon in a fresh seated host, then the caller's steps, one result line
// each.
#include "quarnel_app/tools/addon_harness/probe.hpp"

#include <fmt/format.h>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::addon_harness {

namespace probe {

// A snippet needs its own `return` to show a value: `return 1 + 1` gives "= 2", while `x = 1`
// gives "= nil". Only the first returned value is kept. A snippet that does not compile spoils the
// whole chunk, so pcall cannot catch it and run_step reports the failed evaluation instead.
std::string wrapped(std::string_view code) {
    return fmt::format(
        "local __ok, __v = pcall(function() {} end)\n"
        "if __ok then return '= ' .. tostring(__v) else return 'ERROR: ' .. tostring(__v) end",
        code);
}

namespace {

// Joins the errors from index `from` on; with three errors and `from` 2 only the last is returned,
// without a separator.
std::string joined_errors(const Texts& errors, size_t from) {
    std::string out;
    for (size_t i = from; i < errors.size(); ++i) {
        if (i > from) out += " | ";
        out += errors[i];
    }
    return out;
}

std::pair<std::string, std::string> run_step(UiScript& host, const Step& step) {
    if (const auto* lua = std::get_if<Lua>(&step)) {
        auto value = host.eval_string(wrapped(lua->code));
        return {lua->code, value ? std::move(*value) : "SYNTAX: " + value.error().message};
    }
    if (const auto* mouse = std::get_if<Mouse>(&step)) {
        host.resolve();
        host.mouse_move(mouse->x, mouse->y);
        const auto over = host.hit_test_name(mouse->x, mouse->y);
        return {fmt::format("--mouse {},{}", mouse->x, mouse->y), "= over " + over.value_or("<nothing>")};
    }
    // Tick is the last alternative left; a kind added to Step needs its own branch above, or
    // std::get throws here.
    const auto& tick = std::get<Tick>(step);
    // The host's error list is cumulative here, so the count taken before the tick marks where the
    // errors raised by this step begin.
    const size_t before = host.errors().size();
    host.tick(tick.seconds);
    const Texts after = host.errors();
    return {fmt::format("--tick {}", tick.seconds),
            after.size() > before ? "= RAISED: " + joined_errors(after, before) : std::string("= no errors")};
}

}  // namespace

// The order matters: dependencies run first, then the addon's own files, then the session start,
// and the steps last on the finished state. Only a missing manifest gives nullopt; a host that
// cannot be made still gives a report, with one load error and no steps.
std::optional<ProbeReport> probe(const Path& folder, std::string_view name, const std::vector<Step>& steps) {
    const auto manifest = manifest_path(folder, name);
    if (!manifest) return std::nullopt;
    const quarnel_ui::toc::Toc toc = parsed_manifest(*manifest);
    const Corpus addons = corpus(folder);

    ProbeReport report;
    report.name = std::string(name);
    auto made = seated_host(addons.infos, folder, StockLoadBudget::Set);
    if (!made) {
        report.load_errors.push_back("VM: " + made.error().message);
        return report;
    }
    UiScript& host = *made;

    // The addon itself counts as visited, so that a dependency cycle back to it does not run its
    // files a second time as its own dependency.
    NameSet visited{quarnel_bytes::ascii_lower(name)};
    std::vector<LoadedDep> loaded;
    load_dependencies(host, folder, toc, addons.lower_names, visited, loaded);
    report.load_errors = load_addon_files(host, folder, name, toc).errors;
    host.mark_addon_loaded(name);
    report.session_errors = drive_session_start(host, name, addons.lower_names);

    for (const Step& step : steps) report.steps.push_back(run_step(host, step));
    return report;
}

}  // namespace probe
}  // namespace quarnel_app::addon_harness
