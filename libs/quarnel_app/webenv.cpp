// Stand-in until the module is written.
#include "quarnel_app/webenv.hpp"

namespace quarnel_app::webenv {

std::optional<std::string> var(std::string_view) { return std::nullopt; }

}  // namespace quarnel_app::webenv
