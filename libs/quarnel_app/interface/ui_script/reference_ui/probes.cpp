/*
 * Answers an interpreter's questions about images and fonts from two places, the archive chain and
 * an optional loose folder. The free functions do the lookups over a ProbeSources; AssetProbes
 * adds caches for sizes and fonts, and the installer binds one such object to one interpreter.
 * Either source may be absent, and a lookup then goes on with the other.
 */
#include "quarnel_app/interface/ui_script/reference_ui/probes.hpp"

#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_script::reference_ui {

namespace wa = quarnel_assets::world_assets;

std::vector<TextureTry> texture_tries(std::string_view path, bool has_loose_root) {
    std::vector<TextureTry> tries;
    for (std::string& candidate : wa::sprite_candidates(path)) {
        // The candidate is copied here because the loose try may still need it; that one can then
        // move it.
        tries.push_back({TextureTry::Where::Archive, candidate});
        if (has_loose_root) tries.push_back({TextureTry::Where::Loose, std::move(candidate)});
    }
    return tries;
}

bool texture_exists(const ProbeSources& sources, std::string_view path) {
    for (const TextureTry& t : texture_tries(path, sources.loose_root.has_value())) {
        if (t.where == TextureTry::Where::Archive) {
            if (sources.chain && sources.chain->contains(t.candidate)) return true;
        } else if (wa::loose_addon_file(*sources.loose_root, t.candidate)) {
            return true;
        }
    }
    return false;
}

std::optional<std::pair<uint32_t, uint32_t>> texture_size(const ProbeSources& sources, std::string_view path) {
    return wa::sprite_dimensions(sources.chain.get(), sources.loose_root, path);
}

bool font_exists(const ProbeSources& sources, std::string_view path) {
    if (sources.chain && sources.chain->contains(path)) return true;
    // The chain is asked with the path as given, the loose folder with its normalized form.
    return sources.loose_root && wa::loose_addon_file(*sources.loose_root, wa::normalize_path(path)).has_value();
}

bool AssetProbes::texture_exists(std::string_view path) const {
    return reference_ui::texture_exists(sources_, path);
}

std::optional<std::pair<uint32_t, uint32_t>> AssetProbes::texture_size(std::string_view path) {
    // A missing image is remembered as well: a stored nullopt is a hit, so a file added later
    // stays unseen by this interpreter.
    if (auto hit = sizes_.find(path); hit != sizes_.end()) return hit->second;
    auto answer = reference_ui::texture_size(sources_, path);
    sizes_.emplace(std::string(path), answer);
    return answer;
}

bool AssetProbes::font_exists(std::string_view path) {
    if (auto hit = fonts_.find(path); hit != fonts_.end()) return hit->second;
    const bool answer = reference_ui::font_exists(sources_, path);
    fonts_.emplace(std::string(path), answer);
    return answer;
}

void install_addon_asset_resolvers(quarnel_ui::script::UiScript& vm, ProbeSources sources) {
    // The probes run on the main thread inside interpreter calls, one at a time: the caches need
    // no lock.
    auto probes = std::make_shared<AssetProbes>(std::move(sources));
    // The three closures share one AssetProbes, which lives until the last of them is released.
    vm.set_texture_probe([probes](std::string_view path) { return probes->texture_exists(path); });
    vm.set_texture_size_probe([probes](std::string_view path) { return probes->texture_size(path); });
    vm.set_font_probe([probes](std::string_view path) { return probes->font_exists(path); });
}

}  // namespace quarnel_app::ui_script::reference_ui
