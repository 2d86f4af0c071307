// The name labels shown over units this frame, as the marks floating over units see them: which
// units show one and how many text lines it has (a mark sits above the label).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ecs/entity.hpp"

namespace quarnel_app::nameplates {

struct NameLabel {
    std::vector<std::string> lines;
};

struct Nameplates {
    std::unordered_map<engine::Entity, NameLabel> shown;

    [[nodiscard]] bool shows(engine::Entity unit) const { return shown.contains(unit); }
    [[nodiscard]] const NameLabel* label(engine::Entity unit) const {
        const auto it = shown.find(unit);
        return it == shown.end() ? nullptr : &it->second;
    }
};

}  // namespace quarnel_app::nameplates
