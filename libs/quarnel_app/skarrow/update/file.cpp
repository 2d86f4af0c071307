// Stand-in until the module is written.
#include "quarnel_app/skarrow/update/file.hpp"

namespace quarnel_app::skarrow::update {

std::string printed(const Refused&) { return {}; }
// Each text is refused with a default Refused, so a caller takes the error branch and gets no
// Update.
std::expected<Update, Refused> verify_and_parse(std::string_view, const PublicKey&) { return std::unexpected(Refused{}); }
std::optional<std::vector<uint64_t>> version_key(std::string_view) { return std::nullopt; }
bool channel_ok(std::string_view) { return false; }
// Creates nothing on disk; a caller has to handle the empty result.
std::optional<Path> staging_dir(const Path&, std::string_view) { return std::nullopt; }
std::string sha256_hex(std::span<const uint8_t>) { return {}; }

}  // namespace quarnel_app::skarrow::update
