// Stand-in until the module is written.
#include "quarnel_app/skarrow/update/install.hpp"

namespace quarnel_app::skarrow::update {

std::optional<BundlePaths> install(const Path&) { return std::nullopt; }
void confirm_launch(const Path&, std::string_view, std::string_view, const BundlePaths&) {}
void on_exit(engine::App&) {}

}  // namespace quarnel_app::skarrow::update
