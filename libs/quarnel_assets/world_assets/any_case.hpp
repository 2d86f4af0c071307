// Finding a file by a path whose letter case may differ from the names on disk. Addons are written
// on systems whose file names ignore case, so their tables of contents, layout files and art name
// their files in whatever case the author typed ("reproxml.LUA" for ReproXML.lua). Every read of
// an addon's own files goes through this one lookup: the addon pass, LoadAddOn, the survey harness,
// and the textures and fonts addons name.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace quarnel_assets::world_assets {

// The first entry of `folder`, in the order the folder lists them, whose name is valid UTF-8 and
// equals `name` ignoring ASCII letter case; none when there is no such entry or the folder cannot
// be listed. Of two names that differ only in case, the one listed first is taken.
[[nodiscard]] std::optional<std::filesystem::path> first_listed_ignoring_case(const std::filesystem::path& folder,
                                                                              std::string_view name);

// The entry that `pieces` name below `root`, one folder level per piece, each piece matched
// ignoring ASCII letter case. For each piece, in order: an entry of exactly that name wins (one
// status call, no listing); otherwise `first_listed_ignoring_case` in the folder reached so far;
// none when that finds nothing. The pieces must be plain names (no separators, no "." or ".."); callers
// check that. The cost is one status call per piece, plus one listing of each folder whose piece is
// not spelled exactly.
[[nodiscard]] std::optional<std::filesystem::path> find_ignoring_case(const std::filesystem::path& root,
                                                                      std::span<const std::string_view> pieces);

}  // namespace quarnel_assets::world_assets
