/*
 * Reads interface files from the archives or the loose folder, loads a table of contents with the
 * files it lists, and writes the load logs. load_toc reads the table through InterfaceSource,
 * hands the same source to the addon loader for the listed files, and gathers what went wrong
 * twice: in the returned TocLoad for the caller and in a status tree reported to the host.
 */
#include "quarnel_app/ui_loader/interface_load.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "quarnel_app/local_state.hpp"
#include "quarnel_app/ui_script/addons/walk.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/status.hpp"

namespace quarnel_app::ui_loader {

namespace interface_load_detail {

namespace status = quarnel_ui::status;

std::string with_slashes(std::string_view path) {
    std::string out(path);
    std::ranges::replace(out, '\\', '/');
    return out;
}

// The folder part of a path (up to, not including, its last separator), with forward slashes.
std::string folder_of(std::string_view path) {
    // "Interface\AddOns\Foo\Foo.toc" gives "Interface/AddOns/Foo"; a bare file name gives an empty
    // folder.
    const std::string slashed = with_slashes(path);
    const auto at = slashed.rfind('/');
    return at == std::string::npos ? std::string() : slashed.substr(0, at);
}

}  // namespace interface_load_detail

// Either kind of slash may be passed in, since the lookup is made with backslashes only.
std::optional<std::string> InterfaceSource::read(std::string_view path) const {
    std::string backslashed(path);
    std::ranges::replace(backslashed, '/', '\\');
    auto bytes = quarnel_assets::world_assets::read_chain_or_loose(chain.get(), addons_root, backslashed);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Builds the final content in memory and writes the file once, so a run of writes either lands as
// a whole or returns an error. An empty list leaves the file untouched.
std::expected<void, std::string> apply_load_log_writes(const std::filesystem::path& file,
                                                       const std::vector<quarnel_ui::script::diagnostics::LogWrite>& writes) {
    using quarnel_ui::script::diagnostics::LogWriteKind;
    if (writes.empty()) return {};
    std::string content;
    // Old content matters only if the first write appends; a leading Replace would discard it, so
    // the read is skipped. A file that does not exist yet starts empty.
    if (writes.front().kind == LogWriteKind::Append) {
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            std::ifstream in(file, std::ios::binary);
            if (!in) return std::unexpected(fmt::format("reading {}", file.string()));
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    for (const auto& write : writes) {
        // A Replace drops the old file and every earlier write of the list: appending "a",
        // replacing with "b" and appending "c" leaves the lines "b" and "c".
        if (write.kind == LogWriteKind::Replace) content.clear();
        for (const auto& line : write.lines) content += line + "\n";
    }
    if (auto written = local_state::write_atomic(file, content); !written)
        return std::unexpected(fmt::format("writing {}: {}", file.string(), written.error().message()));
    return {};
}

std::string addon_toc(std::string_view name) { return fmt::format("Interface\\AddOns\\{0}\\{0}.toc", name); }


TocLoad load_toc(quarnel_ui::script::UiScript& host, const InterfaceSource& source, std::string_view toc_path,
                 std::optional<std::string_view> addon) {
    using namespace interface_load_detail;
    // Filled step by step and returned even when the table cannot be read; failures are recorded
    // in it instead of ending the load early.
    TocLoad out;
    const bool debug = host.framexml_debug();
    const std::string shown_toc = status::install_path(toc_path);
    status::Status toc_status;
    if (const auto toc_bytes = source.read(toc_path)) {
        // Set only when the table was read, so an empty toc in the result tells the caller that it
        // was not found.
        out.toc = quarnel_ui::toc::Toc::parse(quarnel_ui::source::decode(std::string_view(*toc_bytes)));
        // The listed files load as an archive addon's do, joined to the table of contents' folder and
        // read through this source (archives first, then the loose folder).
        const std::string folder = folder_of(toc_path);
        // Without an addon name the last folder serves: "Interface/AddOns/Foo" gives "Foo". A
        // folder without a slash is used whole, because npos + 1 is 0.
        const std::string name = addon ? std::string(*addon) : folder.substr(folder.rfind('/') + 1);
        const ui_script::addons::Addon record{name, *out.toc, ui_script::addons::Source::chain()};
        // Holds the source by reference, so it must not be kept beyond this call.
        const ui_script::addons::ArchiveReader reader =
            [&source](std::string_view path) -> std::optional<std::vector<uint8_t>> {
            auto text = source.read(path);
            if (!text) return std::nullopt;
            return std::vector<uint8_t>(text->begin(), text->end());
        };
        // The loader adds its messages to toc_status, which therefore must stay open until this
        // returns.
        auto files = ui_script::addons::load_files_reporting(record, host, folder, out.toc->files(), toc_status, reader);
        out.warnings = std::move(files.warnings);
        out.errors = std::move(files.errors);
        out.missing = std::move(files.missing);
        out.frames_materialized = files.frames_materialized;
    } else {
        // A missing table is noted both in the status and in the result, and still goes through
        // the closing steps below.
        toc_status.report(status::file_failure_level, status::missing(shown_toc, false));
        out.missing.push_back(fmt::format("{}: not found", shown_toc));
    }
    status::Status unit;
    // Statuses nest from the inside out: the table's messages close under its own banner first,
    // and for an addon that unit then closes under the addon's banner. Closing consumes a status,
    // so nothing may be reported to toc_status after this.
    std::move(toc_status).close_into(unit, debug, status::toc_banner(shown_toc));
    if (addon) {
        status::Status addon_status;
        std::move(unit).close_into(addon_status, debug, status::addon_banner(*addon));
        // Puts the wrapped status back in unit, so the report below is the same with or without an
        // addon.
        unit = std::move(addon_status);
    }
    host.report_load_status(std::move(unit));
    return out;
}

}  // namespace quarnel_app::ui_loader
