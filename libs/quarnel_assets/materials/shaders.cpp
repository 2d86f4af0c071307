#include "quarnel_assets/materials/shaders.hpp"

#include "engine/assets/server.hpp"

#include <map>
#include <string>

namespace quarnel_assets::materials {

namespace {

constexpr std::string_view kFolder = "embedded://quarnel_assets/shaders/";

std::optional<std::string_view> raw_source(std::string_view path) {
    for (const auto& f : embedded_shader_files())
        if (f.path == path) return f.text();
    return std::nullopt;
}

// A line `#include "name.glsl"` becomes the text of that file of the same folder (one level: the
// included files include nothing).
std::string expand(std::string_view text) {
    constexpr std::string_view kInclude = "#include \"";
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        std::optional<std::string_view> included;
        if (line.starts_with(kInclude) && line.ends_with('"'))
            included = raw_source(std::string(kFolder) +
                                  std::string(line.substr(kInclude.size(), line.size() - kInclude.size() - 1)));
        if (included) {
            out += *included;
        } else {
            out += line;
            if (end < text.size()) out += '\n';
        }
        at = end + 1;
    }
    return out;
}

// Every source with its includes expanded, made once; the registry keeps views of these bytes.
const std::map<std::string, std::string, std::less<>>& expanded() {
    static const auto sources = [] {
        std::map<std::string, std::string, std::less<>> m;
        for (const auto& f : embedded_shader_files()) m.emplace(std::string(f.path), expand(f.text()));
        return m;
    }();
    return sources;
}

}  // namespace

std::optional<std::string_view> find_shader(std::string_view path) {
    const auto& sources = expanded();
    if (auto it = sources.find(path); it != sources.end()) return std::string_view(it->second);
    return std::nullopt;
}

engine::Result<void> register_shaders(engine::App& app) {
    auto* server = app.world().res_mut<engine::AssetServer>();
    if (!server) return engine::fail("registering the world shaders: no asset server (add the asset plug-in first)");
    for (const auto& [path, text] : expanded())
        server->embed(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return {};
}

}  // namespace quarnel_assets::materials
