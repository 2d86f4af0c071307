#include "quarnel_app/tools/webenv.hpp"

#include "engine/core/env.hpp"

namespace quarnel_app::webenv {

// Through the environment seam, so tests can substitute the variables; text that is not valid UTF-8
// counts as unset.
std::optional<std::string> var(std::string_view name) { return engine::env::var(name); }

}  // namespace quarnel_app::webenv
