// The "mpq" asset source: every game file the asset server loads is read through the patch chain
// of the data folder's archives. An asset path is the archive path behind "mpq://", optionally
// carrying a texture's wrap modes as a sampler marker ("@rc", "@cr" or "@cc" before the last dot).
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/assets/io.hpp"
#include "engine/core/error.hpp"

namespace engine {
class App;
}
namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_assets {

enum class Wrap : uint8_t { Repeat, Clamp };

// The wrap modes a path's marker names; (repeat, repeat) without a recognised marker.
std::pair<Wrap, Wrap> sampler_mode_of(std::string_view path);
// The path without its marker, or none when it carries none.
std::optional<std::string> strip_sampler_marker(std::string_view path);

// Reads whole files out of the shared chain; several I/O threads use one chain at once.
class MpqAssetReader final : public engine::AssetReader {
public:
    explicit MpqAssetReader(std::shared_ptr<const quarnel_formats::chain::Chain> chain) : chain_(std::move(chain)) {}
    // The chain's opening error unchanged.
    static engine::Result<MpqAssetReader> open(const std::filesystem::path& data_folder);

    std::expected<std::vector<uint8_t>, engine::IoError> read(std::string_view path) override;
    const std::shared_ptr<const quarnel_formats::chain::Chain>& chain() const { return chain_; }

private:
    std::shared_ptr<const quarnel_formats::chain::Chain> chain_;
};

// Opens the chain and registers the source "mpq" (nothing is registered when it fails); the chain
// is the source's alone, the world assets open their own. Must run before the engine's asset
// plug-in is added.
engine::Result<void> register_mpq_source(engine::App& app, const std::filesystem::path& data_folder);

// The world asset types, the block-upload plug-in and the loaders for "blp", "m2", "wmo", "adt" and "wdt"
// (the M2 model with its clip, graph and bind-pose sub-assets), after the default plug-ins.
void register_asset_loaders(engine::App& app);

}  // namespace quarnel_assets
