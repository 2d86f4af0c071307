// The creature part of the name cache, kept per realm in "cache/<realm token>.tsv" of the per-user
// folder: loaded when a character of the realm is picked (a login is sent for it), written at most
// every 10 seconds while it changed, and at exit. Names and subnames are escaped (\t, \n, \r, \\), so a server's text can never
// forge a record.
//
// Files:
//   name_persist   this plug-in: the per-realm cache file, its load, its quiet saves and the exit save
// Systems, in order: Update load_name_cache -> save_name_cache; on exit save_on_exit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "quarnel_app/session/names/names.hpp"

namespace quarnel_app::name_persist {

using Path = std::filesystem::path;
using Creatures = query_cache::QueryCache<uint32_t, names::CreatureRecord>;

struct NameCacheFile {
    std::optional<std::string> realm;
    std::optional<Path> path;
    uint64_t saved = 0;
    float timer = 0;
};

std::string escape(std::string_view text);
std::string unescape(std::string_view text);

// The whole file for a realm.
std::string format_file(std::string_view realm, const Creatures& creatures);
// The records of a file; nothing when its header is not this format, build, locale and realm.
std::optional<Creatures> parse_file(std::string_view text, std::string_view realm);

std::optional<Path> realm_file(const std::optional<Path>& home, std::string_view realm);

// Writes the file when the cache changed since it was last saved or loaded.
void write_now(NameCacheFile& file, const names::NameCache& cache);
// Moves to another realm: the old realm's unsaved answers go to the old realm's file first, then
// the new realm's file replaces the creatures (an empty cache when it is missing or foreign).
void select_realm(NameCacheFile& file, names::NameCache& cache, std::string_view realm,
                  const std::optional<Path>& home);

struct NamePersistPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::name_persist::NamePersistPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::name_persist
