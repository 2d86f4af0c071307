#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"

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
    if (opened == nullptr) return std::nullopt;
    auto bytes = opened->read(path);
    if (!bytes) {
        engine::log::debug("ui_script: {} is not in the patch chain: {}", path, bytes.error());
        return std::nullopt;
    }
    return std::move(*bytes);
}

namespace reference_ui_detail {

std::mutex process_mutex;
std::shared_ptr<ReferenceChain> process_chain;

// The process's chain, made at the first use after start or after a reset. A reader keeps its
// chain alive while it reads, so a reset never pulls one away under it.
std::shared_ptr<ReferenceChain> current_chain() {
    std::lock_guard lock(process_mutex);
    if (!process_chain) process_chain = std::make_shared<ReferenceChain>();
    return process_chain;
}

}  // namespace reference_ui_detail

std::optional<std::vector<uint8_t>> read(std::string_view path) { return reference_ui_detail::current_chain()->read(path); }

void reset_process_chain_for_tests() {
    std::lock_guard lock(reference_ui_detail::process_mutex);
    reference_ui_detail::process_chain.reset();
}

addons::Addon core_manifest(const std::vector<uint8_t>& toc_bytes) {
    const std::string text =
        quarnel_ui::source::decode(std::string_view(reinterpret_cast<const char*>(toc_bytes.data()), toc_bytes.size()));
    const auto toc = quarnel_ui::toc::Toc::parse(text);
    const std::string_view folder = kCoreManifestPath.substr(0, kCoreManifestPath.rfind('\\'));
    // A table of contents is only ever built from text, so the joined paths go in one per line.
    // Each entry came out of a parse trimmed and not starting with "#", and the folder starts with
    // a letter, so every line reads back exactly as written and as a file entry.
    std::string joined;
    for (const std::string& file : toc.files()) {
        joined.append(folder);
        joined += '\\';
        joined += file;
        joined += '\n';
    }
    return addons::Addon{"FrameXML", quarnel_ui::toc::Toc::parse(joined), addons::Source::chain()};
}

std::optional<addons::Addon> core() { return core(addons::archive_reader()); }

std::optional<addons::Addon> core(const addons::ArchiveReader& archives) {
    if (!archives) return std::nullopt;
    auto bytes = archives(kCoreManifestPath);
    if (!bytes) return std::nullopt;
    return core_manifest(*bytes);
}

}  // namespace quarnel_app::ui_script::reference_ui
