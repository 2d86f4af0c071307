// Stand-in until the module is written.
#include "quarnel_app/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness {

Corpus corpus(const Path&) { return {}; }
// The empty optional says that no manifest was found, which a caller can tell apart from an empty
// path.
std::optional<Path> manifest_path(const Path&, std::string_view) { return std::nullopt; }
Texts source_files(const Path&, std::string_view, const Texts&) { return {}; }
std::optional<std::string> read_text(const Path&, std::string_view) { return std::nullopt; }
bool is_lua(std::string_view) { return false; }
std::string framexml_digest() { return {}; }

}  // namespace quarnel_app::addon_harness
