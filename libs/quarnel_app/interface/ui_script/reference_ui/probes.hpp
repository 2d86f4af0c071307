// The interpreter's asset probes: whether an image or a font exists and how large an image is,
// answered from the world assets' archive chain and the loose files of the per-user AddOns folder.
// Each interpreter gets its own probes with their own caches (image sizes, font existence).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnel_formats::chain {
class Chain;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_script::reference_ui {

// What one interpreter's probes share: the archive chain and the loose addon root.
struct ProbeSources {
    std::shared_ptr<const quarnel_formats::chain::Chain> chain;
    std::optional<std::filesystem::path> loose_root;
};

// One try of the texture probe: a candidate file in the archive chain or as a loose addon file.
struct TextureTry {
    enum class Where : uint8_t { Archive, Loose };
    Where where = Where::Archive;
    std::string candidate;
    bool operator==(const TextureTry&) const = default;
};
// The texture probe's tries for a path, in order: the first candidate in the archives, then loose,
// then the second candidate likewise; the loose tries only with a loose root.
std::vector<TextureTry> texture_tries(std::string_view path, bool has_loose_root);

// The three probes, each answering as the interface's render probes do.
bool texture_exists(const ProbeSources& sources, std::string_view path);
std::optional<std::pair<uint32_t, uint32_t>> texture_size(const ProbeSources& sources, std::string_view path);
bool font_exists(const ProbeSources& sources, std::string_view path);

// One interpreter's probes: the sources and the caches of image sizes and font existence, keyed
// by the exact path text and never invalidated.
class AssetProbes {
public:
    explicit AssetProbes(ProbeSources sources) : sources_(std::move(sources)) {}
    bool texture_exists(std::string_view path) const;  // not cached
    std::optional<std::pair<uint32_t, uint32_t>> texture_size(std::string_view path);
    bool font_exists(std::string_view path);

private:
    ProbeSources sources_;
    std::map<std::string, std::optional<std::pair<uint32_t, uint32_t>>, std::less<>> sizes_;
    std::map<std::string, bool, std::less<>> fonts_;
};

// Gives the interpreter its texture, texture-size and font probes over those sources; the size and
// font answers are cached per interpreter, never invalidated.
void install_addon_asset_resolvers(quarnel_ui::script::UiScript& vm, ProbeSources sources);

}  // namespace quarnel_app::ui_script::reference_ui
