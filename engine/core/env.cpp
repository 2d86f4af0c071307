/*
 * Answers questions about environment variables from one replaceable source: an installed Source
 * if there is one, otherwise the process environment. Value reads go through raw(), which takes
 * the lock shared; put() and exchange_source() take it exclusively and then bump the generation
 * counter. A ScopedEnv swaps in a private table and puts the previous source back when destroyed.
 */
#include "engine/core/env.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <shared_mutex>
#include <utility>

#include "engine/core/switch_table.hpp"
#include "engine/core/switches.hpp"
#include "engine/core/utf8.hpp"

extern char** environ;

namespace engine::env {
namespace {

// getenv and setenv race with each other; every access of this process goes through this lock.
std::shared_mutex& source_mutex() {
    // Function-local, so the lock is ready even for a read made during another file's static
    // initialisation.
    static std::shared_mutex m;
    return m;
}
std::optional<Source>& current_source() {
    static std::optional<Source> s;
    return s;
}

std::optional<std::string> process_lookup(std::string_view name) {
    const std::string key(name);
    // Copied while the caller holds the lock, since a later setenv may invalidate getenv's
    // pointer.
    if (const char* v = std::getenv(key.c_str())) return std::string(v);
    return std::nullopt;
}

}  // namespace

// The engine's own table is asked first: it needs no enrolment, so its names count as declared even
// for a read from a file that is initialised before the tables of the libraries enrol.
bool declared(std::string_view name) {
    return !name.starts_with("QUARNEL_") || switches::find(name) != nullptr ||
           switch_table::find_enrolled(name) != nullptr;
}

std::optional<std::string> raw(std::string_view name) {
#ifndef NDEBUG
    if (!declared(name)) {
        std::fprintf(stderr, "env: %.*s is read but not declared in any switches.inc\n", int(name.size()),
                     name.data());
        std::abort();
    }
#endif
    std::shared_lock lock(source_mutex());
    // An installed source replaces the environment completely: a name it lacks, or a missing
    // lookup, reads as unset. Callbacks run under the lock, so they must not call back into put()
    // or exchange_source().
    if (auto& s = current_source()) return s->lookup ? s->lookup(name) : std::nullopt;
    return process_lookup(name);
}

// Unlike set(), also true for a value that is not valid UTF-8.
bool present(std::string_view name) { return raw(name).has_value(); }

std::optional<std::string> var(std::string_view name) {
    auto v = raw(name);
    if (v && !utf8::valid(*v)) return std::nullopt;
    return v;
}

bool set(std::string_view name) { return var(name).has_value(); }

// Unset, empty, "0", "false" and invalid UTF-8 are off; anything else is on, even "FALSE" or "no".
bool flag(std::string_view name) {
    const auto v = var(name);
    return v && !v->empty() && *v != "0" && *v != "false";
}

bool equals(std::string_view name, std::string_view value) {
    auto v = var(name);
    return v && *v == value;
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    {
        std::shared_lock lock(source_mutex());
        if (auto& s = current_source()) {
            if (s->list) out = s->list();
        } else {
            for (char** e = environ; e && *e; ++e) {
                std::string_view entry(*e);
                // "A=b=c" yields "A"; an entry without '=' is kept whole.
                out.emplace_back(entry.substr(0, entry.find('=')));
            }
        }
    }
    std::erase_if(out, [](const std::string& n) { return !utf8::valid(n); });
    return out;
}

void put(std::string_view name, std::string_view value) {
    {
        std::unique_lock lock(source_mutex());
        if (auto& s = current_source()) {
            if (s->assign) s->assign(name, value);
        } else {
            ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
        }
    }
    // Bumped after the write, so a reader that sees the new generation also finds the new value.
    reset_cached();
}

std::optional<Source> exchange_source(std::optional<Source> next) {
    std::optional<Source> previous;
    {
        std::unique_lock lock(source_mutex());
        previous = std::exchange(current_source(), std::move(next));
    }
    reset_cached();
    return previous;
}

void override_source(Source source) { exchange_source(std::move(source)); }

void reset_source() { exchange_source(std::nullopt); }

void reset_cached() { detail::generation.fetch_add(1, std::memory_order_acq_rel); }

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<std::string_view, std::string_view>> vars) {
    std::vector<std::pair<std::string, std::string>> v;
    for (const auto& [k, val] : vars) v.emplace_back(std::string(k), std::string(val));
    install(std::move(v));
}

ScopedEnv::ScopedEnv(const std::vector<std::pair<std::string, std::string>>& vars) { install(vars); }

void ScopedEnv::install(std::vector<std::pair<std::string, std::string>> vars) {
    auto table = std::make_shared<std::map<std::string, std::string, std::less<>>>();
    // A repeated name keeps its last value: A=1, then A=2, reads as 2.
    for (auto& [k, v] : vars) (*table)[k] = v;
    // The three callbacks share ownership of the table, so put() changes what later lookups and
    // names() see, and the process environment stays untouched.
    previous_ = exchange_source(Source{
        [table](std::string_view name) -> std::optional<std::string> {
            auto it = table->find(name);
            if (it == table->end()) return std::nullopt;
            return it->second;
        },
        [table](std::string_view name, std::string_view value) {
            (*table)[std::string(name)] = std::string(value);
        },
        [table] {
            std::vector<std::string> out;
            for (const auto& kv : *table) out.push_back(kv.first);
            return out;
        },
    });
}

// Nested scopes must end in reverse order, because each restores the source it found.
ScopedEnv::~ScopedEnv() { exchange_source(std::move(previous_)); }

}  // namespace engine::env
