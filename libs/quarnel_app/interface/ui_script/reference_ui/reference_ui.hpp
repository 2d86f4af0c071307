// The game side's one reader of the served game's interface files: a process-wide patch chain over
// the installed game data, opened at the first read and kept for the rest of the run (a failure to
// find or open it is remembered too, and never retried; only tests start it afresh).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_app/interface/ui_script/addons/addon.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_app::ui_script::reference_ui {

// A once-opened chain. `find` gives the game data folder, `open` opens its chain; both run at most
// once, at the first read from any thread.
class ReferenceChain {
public:
    using Find = std::function<std::optional<std::filesystem::path>()>;
    using Open = std::function<engine::Result<quarnel_formats::chain::Chain>(const std::filesystem::path&)>;
    // The installed game data and the ordinary chain.
    ReferenceChain();
    ReferenceChain(Find find, Open open);
    ~ReferenceChain();

    std::optional<std::vector<uint8_t>> read(std::string_view path);
// Forgets the process's chain, so that the next read finds and opens the game data again: a test that
// writes an installation of its own (and names it in the environment) reads that one rather than
// whichever an earlier test of the process opened.
void reset_process_chain_for_tests();
    // The chain, opening it first when this is the first use (none when there is no game data).
    const quarnel_formats::chain::Chain* chain();

private:
    Find find_;
    Open open_;
    std::once_flag once_;
    std::unique_ptr<const quarnel_formats::chain::Chain> chain_;
};

// The whole file at that archive path ("Interface\FrameXML\FrameXML.toc") from the process's
// reference chain, or none.
std::optional<std::vector<uint8_t>> read(std::string_view path);
// Forgets the process's chain, so that the next read finds and opens the game data again: a test that
// writes an installation of its own (and names it in the environment) reads that one rather than
// whichever an earlier test of the process opened.
void reset_process_chain_for_tests();

// The stock interface's core manifest as an archive addon: the name "FrameXML", the archive source,
// and a table of contents with no directives whose files are every file the manifest lists, each
// joined to the manifest's folder ("Interface\\FrameXML\\UIParent.lua"), in manifest order.
inline constexpr std::string_view kCoreManifestPath = "Interface\\FrameXML\\FrameXML.toc";
// The core of those table-of-contents bytes.
addons::Addon core_manifest(const std::vector<uint8_t>& toc_bytes);
// The core read through the process's reference chain; none when the manifest cannot be read.
std::optional<addons::Addon> core();
// The same through another reader of the archives.
std::optional<addons::Addon> core(const addons::ArchiveReader& archives);

}  // namespace quarnel_app::ui_script::reference_ui
