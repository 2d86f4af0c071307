/*
 * Loads render meshes and bone spins for models named by path. The M2 functions normalise the path
 * with model_path, read the file from the chain and hand its bytes to a quarnel_m2 parser.
 * load_object_model chooses between the WMO and M2 loaders by the path's ending alone, without
 * looking at the contents.
 */
#include "quarnel_formats/models/loading.hpp"

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/models/wmo/load.hpp"
#include "quarnel_m2/models/anim/global_bones.hpp"
#include "quarnel_m2/models/m2_batches.hpp"
#include "quarnel_m2/models/model_path.hpp"

namespace quarnel_formats::models {

engine::Result<std::vector<RenderSubmesh>> load_m2_mesh_skinned(const chain::Chain& chain, std::string_view path,
                                                                std::span<const std::optional<std::string>> replaceable) {
    const std::string name = quarnel_m2::models::model_path(path);
    const size_t slash = name.find_last_of("\\/");
    // dir is a view into name, so name has to stay alive and unchanged until parsing is done. A
    // name of a\b\c.m2 gives a\b, and one without a separator gives an empty directory.
    const std::string_view dir = slash == std::string::npos ? std::string_view{} : std::string_view(name).substr(0, slash);
    auto bytes = chain.read(name);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading M2 {}", name)));
    return engine::with_context(quarnel_m2::models::m2_batches::parse_m2_render_submeshes(*bytes, dir, replaceable),
                                fmt::format("parsing M2 {}", name));
}

engine::Result<std::vector<RenderSubmesh>> load_m2_mesh(const chain::Chain& chain, std::string_view path) {
    return load_m2_mesh_skinned(chain, path, {});
}

engine::Result<std::vector<RenderSubmesh>> load_object_model(const chain::Chain& chain, std::string_view path) {
    // Paths shorter than four characters cannot end in .wmo and go to the M2 loader. The
    // comparison ignores ASCII case, so .WMO matches too.
    bool wmo = path.size() >= 4;
    if (wmo) {
        const std::string_view end = path.substr(path.size() - 4);
        static constexpr char kWmo[] = ".wmo";
        for (size_t i = 0; i < 4; ++i) {
            char c = end[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            wmo = wmo && c == kWmo[i];
        }
    }
    // Name lookup before :: ignores variables, so the local bool does not hide the wmo namespace.
    if (wmo) return wmo::load_wmo(chain, path);
    return load_m2_mesh_skinned(chain, path, {});
}

engine::Result<std::map<uint16_t, quarnel_m2::models::types::BoneSpin>> load_m2_bone_spins(const chain::Chain& chain,
                                                                                           std::string_view path) {
    const std::string name = quarnel_m2::models::model_path(path);
    auto bytes = chain.read(name);
    // The path is added as context to a read error here; what m2_bone_spins returns is passed on
    // without it.
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading M2 {}", name)));
    return quarnel_m2::models::anim::m2_bone_spins(*bytes);
}

}  // namespace quarnel_formats::models
