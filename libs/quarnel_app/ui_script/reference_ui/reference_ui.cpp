/*
 * Sources the stock interface from the installed client's patch chain. The first read finds the
 * data folder and opens the chain, later ones reuse that outcome, and core turns the manifest's
 * bytes into a list of full archive paths. The free functions share one chain for the whole
 * process, while a ReferenceChain built with its own Find and Open works apart from it.
 */
#include "quarnel_app/ui_script/reference_ui/reference_ui.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/install.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_app::ui_script::reference_ui {

ReferenceChain::ReferenceChain()
    : ReferenceChain([] { return quarnel_formats::install::game_data(); },
                     [](const std::filesystem::path& folder) { return quarnel_formats::open_chain(folder); }) {}

ReferenceChain::ReferenceChain(Find find, Open open) : find_(std::move(find)), open_(std::move(open)) {}

ReferenceChain::~ReferenceChain() = default;

const quarnel_formats::chain::Chain* ReferenceChain::chain() {
    // A logged failure also completes the once flag: chain_ stays null, and later calls return
    // null without searching or logging again, even if the data has appeared since.
    std::call_once(once_, [this] {
        const auto folder = find_();
        if (!folder) {
            engine::log::warn(
                "ui_script: no client data — the stock interface, `FrameXML.toc` and every file it lists, is absent off "
                "the player's install, so its windows do not exist and addons that call their globals will raise");
            return;
        }
        auto opened = open_(*folder);
        if (!opened) {
            engine::log::error("ui_script: opening the patch chain to source the reference UI: {}", opened.error());
            return;
        }
        chain_ = std::make_unique<const quarnel_formats::chain::Chain>(std::move(*opened));
    });
    return chain_.get();
}

std::optional<std::vector<uint8_t>> ReferenceChain::read(std::string_view path) {
    const auto* opened = chain();
    // A chain that did not open and a file the chain cannot read give the same empty result; only
    // the log tells them apart.
    if (opened == nullptr) return std::nullopt;
    auto bytes = opened->read(path);
    if (!bytes) {
        engine::log::debug("ui_script: {} is not in the patch chain: {}", path, bytes.error());
        return std::nullopt;
    }
    return std::move(*bytes);
}

std::optional<std::vector<uint8_t>> read(std::string_view path) {
    static ReferenceChain process_chain;
    return process_chain.read(path);
}

CoreManifest core_manifest(const std::vector<uint8_t>& toc_bytes) {
    const std::string text =
        quarnel_ui::source::decode(std::string_view(reinterpret_cast<const char*>(toc_bytes.data()), toc_bytes.size()));
    const auto toc = quarnel_ui::toc::Toc::parse(text);
    const std::string_view folder = kCoreManifestPath.substr(0, kCoreManifestPath.rfind('\\'));
    CoreManifest manifest{"FrameXML", {}};
    manifest.files.reserve(toc.files().size());
    // The manifest names files relative to its own folder: for a manifest at A\B\C.toc, a listed
    // x.lua becomes A\B\x.lua, and the listed order is kept.
    for (const std::string& file : toc.files()) manifest.files.push_back(std::string(folder) + "\\" + file);
    return manifest;
}

std::optional<CoreManifest> core() {
    auto bytes = read(kCoreManifestPath);
    if (!bytes) return std::nullopt;
    return core_manifest(*bytes);
}

}  // namespace quarnel_app::ui_script::reference_ui
