// One table of contents loaded by its path, for the scenes and tools that load an interface without
// the staged entry load: its files read through the patch chain and the loose AddOns folder and
// loaded by the addon pass's file loader (ui_script/addons/walk.hpp), with the load-log lines of
// the table of contents and the addon reported to the host.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_app::ui_loader {

// Where interface files come from: the archives first, then the loose AddOns folder.
struct InterfaceSource {
    std::shared_ptr<const quarnel_formats::chain::Chain> chain;
    std::optional<std::filesystem::path> addons_root;

    // The bytes of the file at a path written with either separator; none when neither has it.
    [[nodiscard]] std::optional<std::string> read(std::string_view path) const;
};

// What the files of one table of contents gave, in load order.
struct TocLoad {
    std::optional<quarnel_ui::toc::Toc> toc;  // none when the table of contents itself is missing
    std::vector<std::string> warnings;
    std::vector<std::string> errors;   // Lua errors of the listed Lua files and the loader's
    std::vector<std::string> missing;  // listed files and references that could not be read
    uint64_t frames_materialized = 0;
};

// Loads the table of contents at `toc_path` ("Interface\\FrameXML\\FrameXML.toc"): every file it
// lists, joined to its folder, in order, as the addon pass loads an archive addon's files (problem
// texts "<name>/<file>: ...", the name `addon` or the folder's last part). The files' load-log
// lines go into the table of contents' status, which is closed under its own banner and, for an
// addon (`addon` given), under the addon's; the result goes to the host's load log. Banners of
// clean units are written only while FrameXML debug logging is on.
TocLoad load_toc(quarnel_ui::script::UiScript& host, const InterfaceSource& source, std::string_view toc_path,
                 std::optional<std::string_view> addon = std::nullopt);

// Applies the host's pending load-log writes to the load-log file (FrameXML.log) in order: a
// replacing write makes the file its lines, an appending one adds them; one line per text line,
// each ended by a line feed. The file is written once, atomically; an error names the file.
std::expected<void, std::string> apply_load_log_writes(const std::filesystem::path& file,
                                                       const std::vector<quarnel_ui::script::diagnostics::LogWrite>& writes);

// The addon's table of contents path, "Interface\\AddOns\\{name}\\{name}.toc".
std::string addon_toc(std::string_view name);

}  // namespace quarnel_app::ui_loader
