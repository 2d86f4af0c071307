/*
 * Answers an interpreter's questions about whether a texture or font exists and how large a
 * texture is, from the archives and, when a loose root is given, from loose addon files. The
 * installer hands the interpreter three callbacks that share one state; sizes and fonts are
 * remembered there, while texture existence is worked out on each call.
 */
#include "quarnel_app/ui_script/reference_ui/probes.hpp"

#include <map>

#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_script::reference_ui {

namespace wa = quarnel_assets::world_assets;

std::vector<TextureTry> texture_tries(std::string_view path, bool has_loose_root) {
    std::vector<TextureTry> tries;
    for (std::string& candidate : wa::sprite_candidates(path)) {
        // The archive try copies the candidate because the loose try after it moves the string
        // away. Two candidates with a loose root give the order archive, loose, archive, loose.
        tries.push_back({TextureTry::Where::Archive, candidate});
        if (has_loose_root) tries.push_back({TextureTry::Where::Loose, std::move(candidate)});
    }
    return tries;
}

bool texture_exists(const ProbeSources& sources, std::string_view path) {
    // Loose tries are listed only when loose_root has a value, which is what allows the
    // dereference below.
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
    return sources.loose_root && wa::loose_addon_file(*sources.loose_root, wa::normalize_path(path)).has_value();
}

namespace {

// One interpreter's probe state: the sources and the two caches (keyed by the exact path text).
struct ProbeCaches {
    ProbeSources sources;
    std::map<std::string, std::optional<std::pair<uint32_t, uint32_t>>, std::less<>> sizes;
    std::map<std::string, bool, std::less<>> fonts;
};

}  // namespace

void install_addon_asset_resolvers(quarnel_ui::script::UiScript& vm, ProbeSources sources) {
    // Each callback holds this pointer, so the sources and caches live as long as one callback
    // does.
    auto state = std::make_shared<ProbeCaches>();
    state->sources = std::move(sources);
    vm.set_texture_probe([state](std::string_view path) { return texture_exists(state->sources, path); });
    vm.set_texture_size_probe([state](std::string_view path) {
        if (auto hit = state->sizes.find(path); hit != state->sizes.end()) return hit->second;
        auto answer = texture_size(state->sources, path);
        // An empty answer is stored too, so a path without a size is not looked up again.
        state->sizes.emplace(std::string(path), answer);
        return answer;
    });
    vm.set_font_probe([state](std::string_view path) {
        if (auto hit = state->fonts.find(path); hit != state->fonts.end()) return hit->second;
        const bool answer = font_exists(state->sources, path);
        state->fonts.emplace(std::string(path), answer);
        return answer;
    });
}

}  // namespace quarnel_app::ui_script::reference_ui
