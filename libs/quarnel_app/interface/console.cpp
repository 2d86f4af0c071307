/*
 * Answers one console line at a time: execute looks the first word up among the registered
 * commands, then among the settings, and returns the text lines to show. A handler receives what
 * follows the first word. Writes go through set_cvar, whether they come from `set`, a bare setting
 * name or a reset; it writes to the store, triggers the resulting changes and gathers what their
 * observers print into ConsoleEcho. The plug-in creates both resources before it registers the
 * built-in commands.
 */
#include "quarnel_app/interface/console.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/bindings/chord.hpp"
#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::console {

namespace {

using cvars::ascii_lower;

// The length of the scalar value starting at s[i] (1 for a stray byte) and its value.
std::pair<size_t, char32_t> scalar_at(std::string_view s, size_t i) {
    const engine::utf8::Next n = engine::utf8::next(s, i);
    return {n.length, n.value};
}

// Trims Unicode white space at both ends.
std::string_view trim(std::string_view s) {
    size_t start = 0;
    while (start < s.size()) {
        auto [len, c] = scalar_at(s, start);
        if (!bindings::chord::is_white_space(c)) break;
        start += len;
    }
    // last_end moves only past a scalar that is not white space, so inner gaps stay and the
    // trailing run is dropped: for "a b  " it stops at 3. When the whole string is white space,
    // start has reached the end and the result is empty.
    size_t end = start, last_end = start;
    while (end < s.size()) {
        auto [len, c] = scalar_at(s, end);
        end += len;
        if (!bindings::chord::is_white_space(c)) last_end = end;
    }
    return s.substr(start, last_end - start);
}

// The first word (up to the first white space) and the trimmed rest.
std::pair<std::string_view, std::string_view> split(std::string_view s) {
    // Both results are views into the caller's text. Leading white space would give an empty first
    // word, so execute trims before it splits: "set  x 1" gives "set" and "x 1".
    size_t i = 0;
    while (i < s.size()) {
        auto [len, c] = scalar_at(s, i);
        if (bindings::chord::is_white_space(c)) return {s.substr(0, i), trim(s.substr(i))};
        i += len;
    }
    return {s, {}};
}

std::string in_quotes(std::string_view s) { return fmt::format("\"{}\"", s); }

// For handlers that cannot answer without the settings. execute looks the store up for itself,
// because there a missing store merely ends in the unknown-name answer.
cvars::Cvars& store(engine::World& world) {
    auto* c = world.res_mut_untracked<cvars::Cvars>();
    if (!c) engine::fatal("console: the settings store is missing");
    return *c;
}

}  // namespace

void ConsoleEcho::print(std::string line) {
    // The buffer's presence decides, not its contents: set_cvar puts an empty one in place around
    // its triggers, and at other times a line goes to the log.
    if (buffer)
        buffer->push_back(std::move(line));
    else
        engine::log::info("console: {}", line);
}

void console_command(engine::App& app, std::string_view name, std::string_view help, Handler handler) {
    auto& commands = app.world().init_resource<ConsoleCommands>().commands;
    // Only the key is folded; the command keeps the spelling it was given, which is what help
    // shows.
    const std::string key = ascii_lower(name);
    if (commands.contains(key)) engine::fatal(fmt::format("console command \"{}\" registered twice", name));
    commands.emplace(key, ConsoleCommand{std::string(name), std::string(help), std::move(handler)});
}

std::vector<std::string> execute(engine::World& world, std::string_view line) {
    line = trim(line);
    if (line.empty()) return {"console: no command given (`help` lists the commands)"};
    const auto [first, rest] = split(line);
    // Commands come first, so a setting that shares a command's name is reachable through `set`
    // but not by its bare name.
    if (const auto* commands = world.res<ConsoleCommands>()) {
        auto it = commands->commands.find(ascii_lower(first));
        if (it != commands->commands.end()) {
            Handler handler = it->second.handler;  // the handler may register or drop resources
            return handler(world, rest);
        }
    }
    if (const auto* cvars = world.res<cvars::Cvars>())
        if (const cvars::Row* row = cvars->row(first)) {
            // Everything after the name is one value, inner spaces included: `x a b` writes "a b"
            // to x.
            if (!rest.empty()) return set_cvar(world, first, rest);
            std::string shown = fmt::format("CVar {} is {}", in_quotes(row->name), in_quotes(row->value));
            if (row->latched) shown += fmt::format(" ({} staged until the next RestartGx)", in_quotes(*row->latched));
            return {shown};
        }
    return {fmt::format("console: '{}' is not a command or a CVar (`help` lists the commands)", first)};
}

std::vector<std::string> set_cvar(engine::World& world, std::string_view name, std::string_view value) {
    auto& cvars = store(world);
    const cvars::WriteOutcome outcome = cvars.write(name, value, false);
    // The changes sit in a local list, so the loop does not walk the store's own data while
    // observers run with the whole world in hand.
    auto changes = cvars.take_pending();
    world.init_resource<ConsoleEcho>().buffer.emplace();
    for (auto& change : changes) world.trigger(std::move(change));
    std::vector<std::string> out;
    // The resource is looked up again because an observer could have replaced or removed it.
    // Resetting the buffer sends later prints back to the log.
    if (auto* echo = world.res_mut_untracked<ConsoleEcho>()) {
        if (echo->buffer) out = std::move(*echo->buffer);
        echo->buffer.reset();
    }
    // The outcome line follows whatever the observers printed. A plain change adds none, so it is
    // silent unless an observer answers.
    switch (outcome) {
        case cvars::WriteOutcome::NotRegistered: out.push_back(fmt::format("console: no CVar named '{}'", name)); break;
        case cvars::WriteOutcome::Refused:
            out.push_back(fmt::format("console: '{}' is not a number, and {} takes one", value, name));
            break;
        case cvars::WriteOutcome::Latched:
            out.push_back(fmt::format("{} staged as {} \xE2\x80\x94 applies at the next RestartGx", name, in_quotes(value)));
            break;
        case cvars::WriteOutcome::Unchanged:
        case cvars::WriteOutcome::Changed: break;
    }
    return out;
}

std::vector<std::string> set(engine::World& world, std::string_view rest) {
    const auto [name, value] = split(rest);
    // A name without a value is a usage error, so this command cannot write an empty value.
    if (name.empty() || value.empty()) return {"usage: set <cvar> <value>"};
    return set_cvar(world, name, value);
}

std::vector<std::string> cvar_default(engine::World& world, std::string_view rest) {
    const auto [word, ignored] = split(rest);
    (void)ignored;
    if (word.empty()) return {"usage: cvar_default <cvar>"};
    auto def = store(world).default_of(word);
    if (!def) return {fmt::format("console: no CVar named '{}'", word)};
    // The default takes the same path as a typed value, so a reset announces its change and can be
    // staged too.
    return set_cvar(world, word, *def);
}

std::vector<std::string> cvarlist(engine::World& world, std::string_view rest) {
    const auto& cvars = store(world);
    const auto [word, ignored] = split(rest);
    (void)ignored;
    const std::string filter = ascii_lower(word);
    // These point into the store's rows, which holds because nothing below changes the store.
    std::vector<const cvars::Row*> rows;
    for (const auto& row : cvars.rows)
        if (filter.empty() || ascii_lower(row.name).find(filter) != std::string::npos) rows.push_back(&row);
    // Names equal but for ASCII case keep the order they have in the store.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const cvars::Row* a, const cvars::Row* b) { return ascii_lower(a->name) < ascii_lower(b->name); });
    std::vector<std::string> out;
    for (const cvars::Row* r : rows) {
        // A row with every mark reads: x = "1" (default "0") [staged "2"] [session] [addon].
        std::string line = fmt::format("{} = {}", r->name, in_quotes(r->value));
        if (r->value != r->default_value) line += fmt::format(" (default {})", in_quotes(r->default_value));
        if (r->latched) line += fmt::format(" [staged {}]", in_quotes(*r->latched));
        if (cvars.is_session_owned(r->name)) line += " [session]";
        if (r->addon) line += " [addon]";
        out.push_back(std::move(line));
    }
    out.push_back(fmt::format("{} CVar(s)", rows.size()));
    return out;
}

std::vector<std::string> help(engine::World& world, std::string_view rest) {
    const auto* commands = world.res<ConsoleCommands>();
    const auto [word, ignored] = split(rest);
    (void)ignored;
    if (!word.empty()) {
        if (commands)
            if (auto it = commands->commands.find(ascii_lower(word)); it != commands->commands.end())
                return {fmt::format("{} \xE2\x80\x94 {}", it->second.name, it->second.help)};
        return {fmt::format("console: no command named '{}'", word)};
    }
    std::vector<std::string> out;
    // The map is ordered by the folded key, so the list is alphabetical whatever case the names
    // were registered in.
    if (commands)
        for (const auto& [key, c] : commands->commands) out.push_back(fmt::format("{} \xE2\x80\x94 {}", c.name, c.help));
    // The literal is split after the escapes because a hex escape takes in every hex digit that
    // follows, and the "a" of "and" is one.
    out.push_back("\xE2\x80\xA6" "and every CVar by name: `<cvar>` prints it, `<cvar> <value>` sets it");
    return out;
}

void ConsolePlugin::build(engine::App& app) {
    app.init_resource<ConsoleCommands>();
    app.init_resource<ConsoleEcho>();
    console_command(app, "set", "Set the value of a CVar.", &set);
    // Two names share one handler; each needs its own entry because lookup is by exact key.
    console_command(app, "cvar_reset", "Reset a CVar to its default.", &cvar_default);
    console_command(app, "cvar_default", "Reset a CVar to its default.", &cvar_default);
    console_command(app, "cvarlist", "List the CVars, optionally matching a string.", &cvarlist);
    console_command(app, "help", "List the console commands, or describe one.", &help);
}

}  // namespace quarnel_app::console
