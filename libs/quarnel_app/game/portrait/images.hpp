// The booth images the interfaces draw from, by booth or portrait name: a rendered image (a booth's
// target or a frozen copy of one) or a texture path of the game data. The pre-game screens look up
// "glue", the image of the login and character scenes.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "engine/assets/handle.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"

namespace quarnel_app::portrait {

struct PortraitImage {
    engine::Handle<engine::Image> image;
    bool operator==(const PortraitImage&) const = default;
};
struct PortraitTexture {
    std::string path;
    bool operator==(const PortraitTexture&) const = default;
};
using PortraitSource = std::variant<PortraitImage, PortraitTexture>;

struct PortraitImages {
    std::unordered_map<std::string, PortraitSource> entries;

    // The rendered image entered under `name`; none for a missing name or a texture path.
    [[nodiscard]] const engine::Handle<engine::Image>* image(std::string_view name) const {
        const auto it = entries.find(std::string(name));
        if (it == entries.end()) return nullptr;
        const auto* rendered = std::get_if<PortraitImage>(&it->second);
        return rendered ? &rendered->image : nullptr;
    }
};

// Enters `source` under `name`; the table is left untouched (and unchanged for its readers) when it
// already holds the same source there.
inline void publish_portrait(engine::ResMut<PortraitImages>& images, std::string_view name, PortraitSource source) {
    const auto& entries = images.get().entries;
    if (const auto it = entries.find(std::string(name)); it != entries.end() && it->second == source) return;
    images.edit().entries.insert_or_assign(std::string(name), std::move(source));
}

}  // namespace quarnel_app::portrait
