// Entities in text, as every diagnostic line names them: the index, "v" and the generation
// ("3v0"), so a line can be matched against the engine's own warnings about the same entity.
#pragma once

#include <string_view>

#include <fmt/core.h>

#include "engine/ecs/entity.hpp"

template <>
struct fmt::formatter<engine::Entity> : fmt::formatter<std::string_view> {
    format_context::iterator format(const engine::Entity& e, format_context& ctx) const {
        char text[24];
        const auto written = fmt::format_to_n(text, sizeof text, "{}v{}", e.index, e.gen);
        return fmt::formatter<std::string_view>::format(std::string_view(text, written.size), ctx);
    }
};
