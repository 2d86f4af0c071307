// Asset paths of game files: "mpq://" and the archive path with "\" turned into "/" and ASCII
// letters lower-cased. A texture's wrap modes travel in its path as a sampler marker, so one file
// used with two wrap combinations is two assets with two samplers.
#pragma once

#include <string>
#include <string_view>

namespace quarnel_assets {

// The marker "@rc" (repeat U only), "@cr" (repeat V only) or "@cc" (neither) goes before the last
// dot, or at the end of a path without one; repeat on both axes carries none.
std::string texture_url(std::string_view game_path, bool repeat_u, bool repeat_v);
// Tables name models ".mdx"/".mdl" while the archives hold ".m2": the model extension is replaced.
std::string m2_url(std::string_view game_path);
std::string wmo_url(std::string_view game_path);
// "mpq://folder/name.blp"; the name is only lower-cased (a backslash in it stays).
std::string skin_url(std::string_view folder, std::string_view name);

// Backslashes to "/" and ASCII letters lower-cased, every other byte kept.
std::string archive_path(std::string_view game_path);

}  // namespace quarnel_assets
