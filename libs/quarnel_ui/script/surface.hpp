// The render probes: the only way the interface learns whether a texture or font file exists and
// how large a texture is. The interface knows nothing of files; the game side, which owns the game
// data, installs the three callables right after it builds the script host, and the model keeps
// them until they are replaced or the host is dropped. A probe cannot fail: it answers no or none.
// Probes run on the script host's thread while the model is borrowed; none may borrow it mutably.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/surface/probes.hpp"

namespace quarnel_ui::script::surface {

// What the model's probes answer, with the fallbacks for a probe not installed: every path counts
// as existing, and a texture has no size of its own.
bool texture_exists(const model::Model& model, std::string_view path);
std::optional<std::pair<uint32_t, uint32_t>> texture_size(const model::Model& model, std::string_view path);
bool font_exists(const model::Model& model, std::string_view path);

}  // namespace quarnel_ui::script::surface
