/*
 * Serves game files to the engine's asset server out of one patch chain and registers the loaders
 * that decode them. register_mpq_source opens the chain once and hands the app a factory whose
 * readers share it by pointer. On a read, the sampler marker is cut from the asset path to get the
 * archive name, while sampler_mode_of takes the wrap modes from that same marker. Both rely on
 * marker_at, so what counts as a marker is decided in one place.
 */
#include "quarnel_assets/mpq_source.hpp"

#include "engine/anim/graph.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/utf8.hpp"
#include "engine/render/image.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_assets/materials/shaders.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/wdt.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_assets {

namespace {

// Where the marker's "@" stands, when the path carries one.
std::optional<size_t> marker_at(std::string_view path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const size_t at = path.substr(0, dot).rfind('@');
    if (at == std::string_view::npos || at + 3 != dot) return std::nullopt;
    const std::string_view m = path.substr(at + 1, 2);
    // "@rr" is not a marker, since repeat on both axes is written as no marker at all.
    if (m != "rc" && m != "cr" && m != "cc") return std::nullopt;
    return at;
}

}  // namespace

std::pair<Wrap, Wrap> sampler_mode_of(std::string_view path) {
    auto at = marker_at(path);
    if (!at) return {Wrap::Repeat, Wrap::Repeat};
    // Only 'r' and 'c' get here, because marker_at has checked both letters; the first is U, the
    // second V.
    auto wrap = [](char c) { return c == 'r' ? Wrap::Repeat : Wrap::Clamp; };
    return {wrap(path[*at + 1]), wrap(path[*at + 2])};
}

std::optional<std::string> strip_sampler_marker(std::string_view path) {
    auto at = marker_at(path);
    if (!at) return std::nullopt;
    return std::string(path.substr(0, *at)) + std::string(path.substr(*at + 3));
}

engine::Result<MpqAssetReader> MpqAssetReader::open(const std::filesystem::path& data_folder) {
    auto chain = quarnel_formats::chain::Chain::open(data_folder);
    if (!chain) return std::unexpected(chain.error());
    return MpqAssetReader(std::make_shared<const quarnel_formats::chain::Chain>(std::move(*chain)));
}

std::expected<std::vector<uint8_t>, engine::IoError> MpqAssetReader::read(std::string_view path) {
    if (!engine::utf8::valid(path)) return std::unexpected(engine::IoError::not_found(path));
    const auto stripped = strip_sampler_marker(path);
    // A view into stripped or into the caller's path, so stripped has to live until the read is
    // done.
    const std::string_view name = stripped ? std::string_view(*stripped) : path;
    // Asked before reading so that an absent file is reported as not found and a failing read of a
    // present one as an I/O error. The not-found error names the path as requested, marker
    // included.
    if (!chain_->contains(name)) return std::unexpected(engine::IoError::not_found(path));
    auto bytes = chain_->read(name);
    if (!bytes) return std::unexpected(engine::IoError::io(bytes.error().to_string()));
    return std::move(*bytes);
}

engine::Result<void> register_mpq_source(engine::App& app, const std::filesystem::path& data_folder) {
    auto reader = MpqAssetReader::open(data_folder);
    if (!reader) return std::unexpected(reader.error());
    auto chain = reader->chain();
    // The factory captures the shared chain and not the reader, which ends with this function;
    // each call makes a new reader over the same archives.
    engine::register_asset_source(app, "mpq", [chain] { return std::make_unique<MpqAssetReader>(chain); });
    return {};
}

void register_asset_loaders(engine::App& app) {
    engine::init_asset<m2::M2Model>(app);
    engine::init_asset<wmo::WmoModel>(app);
    engine::init_asset<adt::AdtTile>(app);
    engine::init_asset<wdt::WdtIndex>(app);
    // The sub-assets a model load adds and the images its textures load into.
    engine::init_asset<engine::AnimationClip>(app);
    engine::init_asset<engine::AnimationGraph>(app);
    engine::init_asset<engine::SkinnedMeshInverseBindposes>(app);
    engine::init_asset<engine::Image>(app);
    app.add_plugin(gpu_blp::BlpGpuSupportPlugin{});
    // Without an asset server the types and the plug-in above are still added, but no loader and
    // no shader source is registered.
    if (auto* server = app.world().res_mut_untracked<engine::AssetServer>()) {
        server->register_loader(blp::BlpImageLoader{});
        server->register_loader(m2::M2ModelLoader{});
        server->register_loader(wmo::WmoModelLoader{});
        server->register_loader(adt::AdtLoader{});
        server->register_loader(wdt::WdtIndexLoader{});
        // Last, the world materials' shader sources, so that their pipelines find them by path.
        (void)materials::register_shaders(app);
    }
}

}  // namespace quarnel_assets
