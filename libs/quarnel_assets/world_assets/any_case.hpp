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

// The entry that `pieces` name below `root`, one folder level per piece, each piece matched
// ignoring ASCII letter case. For each piece, in order:
//   1. an entry of exactly that name wins (one status call, no listing);
//   2. otherwise the folder is listed once, and of the entries whose names are valid UTF-8 and
//      equal the piece ignoring ASCII case, the least in byte order is taken, so that when two
//      names differ only in case ("BAR.tga", "Bar.tga") the answer never depends on the order the
//      system lists the folder in;
//   3. no such entry, or a folder that cannot be listed: none.
// The pieces must be plain names (no separators, no "." or ".."); callers check that. The cost is
// one status call per piece, plus one listing of each folder whose piece is not spelled exactly.
[[nodiscard]] std::optional<std::filesystem::path> find_ignoring_case(const std::filesystem::path& root,
                                                                      std::span<const std::string_view> pieces);

}  // namespace quarnel_assets::world_assets
