// Loading an addon of the corpus into a seated host the way the game does (its corpus
// dependencies first, then its files in manifest order), except that nothing stops the load: every
// file is tried and each problem becomes one line of the addon's file report.
#include "quarnel_app/tools/addon_harness/harness.hpp"

#include <system_error>

#include "quarnel_app/interface/ui_script/addons/addon.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon_load/load.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/source.hpp"
#include "quarnel_ui/status.hpp"

namespace quarnel_app::addon_harness {

// Named per file: the unity build puts the harness sources into one translation unit.
namespace load_detail {

constexpr std::string_view PROVIDER_MISS = "no provider hit for \"";

std::string with_entry(std::string_view entry, std::string_view what) {
    return std::string(entry) + ": " + std::string(what);
}

// The path a loader line quotes after "no provider hit for ", when it has one.
std::optional<std::string_view> quoted_miss(std::string_view line) {
    const size_t at = line.find(PROVIDER_MISS);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t start = at + PROVIDER_MISS.size();
    const size_t end = line.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    return line.substr(start, end - start);
}

// The addon folder of the corpus that a dependency names: the exact name when such a folder
// exists, otherwise the first folder in listing order whose name matches ignoring ASCII case.
std::optional<std::string> corpus_folder_name(const Path& folder, const std::string& name) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder / name, ec)) return name;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        std::error_code kind_ec;
        if (quarnel_bytes::ascii_iequals(entry, name) && it->is_directory(kind_ec)) return entry;
    }
    return std::nullopt;
}

class FileLoader {
public:
    FileLoader(UiScript& host, const Path& folder, std::string_view name)
        : host_(host), folder_(folder), base_(std::string(quarnel_ui::script::addon::addon_path_prefix) + std::string(name)), inside_(base_ + "/") {}

    void load(const std::string& entry) {
        const std::string path = quarnel_ui::loader::join_ref(base_, entry);
        const auto bytes = ui_script::addons::read_addon_file(folder_, path);
        if (!bytes) {
            out_.errors.push_back(with_entry(entry, "not found"));
            if (path.starts_with(inside_))
                out_.absent.own.push_back(entry);
            else
                out_.absent.elsewhere.push_back(path);
            return;
        }
        if (is_lua(entry))
            run_lua(entry, path, *bytes);
        else
            load_layout(entry, path, *bytes);
    }

    FileLoad take() { return std::move(out_); }

private:
    void run_lua(const std::string& entry, const std::string& path, const std::vector<uint8_t>& bytes) {
        const std::string chunk_name = "@" + quarnel_ui::status::install_path(path);
        if (const auto step = host_.run_chunk_named(bytes, chunk_name); !step) fail(entry, step.error().message);
    }

    void load_layout(const std::string& entry, const std::string& path, const std::vector<uint8_t>& bytes) {
        const std::string text = quarnel_ui::source::decode(as_text(bytes));
        const auto document = quarnel_ui::framexml::parse(text);
        if (!document) {
            fail(entry, document.error().message());
            return;
        }
        const Path folder = folder_;
        const auto report = quarnel_ui::loader::load_in(host_, *document, path,
                                                        [folder](std::string_view p) -> std::optional<std::string> {
                                                            auto b = ui_script::addons::read_addon_file(folder, p);
                                                            if (!b) return std::nullopt;
                                                            return std::string(as_text(*b));
                                                        });
        for (const std::string& warning : report.warnings) host_.report_warning(with_entry(entry, warning));
        for (const std::string& line : report.missing) {
            std::string text = with_entry(entry, line);
            const auto quoted = quoted_miss(line);
            if (quoted && quoted->starts_with(inside_))
                out_.absent.own.push_back(text);
            else
                out_.absent.elsewhere.push_back(text);
            out_.errors.push_back(std::move(text));
        }
        for (const std::string& error : report.errors) out_.errors.push_back(with_entry(entry, error));
        if (!report.errors.empty()) out_.failed = true;
    }

    void fail(const std::string& entry, std::string_view what) {
        out_.errors.push_back(with_entry(entry, what));
        out_.failed = true;
    }

    UiScript& host_;
    const Path& folder_;
    std::string base_;
    std::string inside_;
    FileLoad out_;
};

}  // namespace load_detail

FileLoad load_addon_files(UiScript& host, const Path& folder, std::string_view name, const quarnel_ui::toc::Toc& toc) {
    load_detail::FileLoader loader(host, folder, name);
    for (const std::string& entry : toc.files()) loader.load(entry);
    return loader.take();
}

void load_dependencies(UiScript& host, const Path& folder, const quarnel_ui::toc::Toc& toc, const NameSet& lower_names,
                       NameSet& visited, std::vector<LoadedDep>& loaded) {
    Texts candidates = toc.optional_dependencies();
    for (std::string& dep : toc.dependencies()) candidates.push_back(std::move(dep));

    for (const std::string& candidate : candidates) {
        std::string lower = quarnel_bytes::ascii_lower(candidate);
        if (!lower_names.contains(lower)) continue;  // outside the corpus: reported by the survey
        if (!visited.insert(std::move(lower)).second) continue;
        // The name as the manifest writes it may differ in case from the folder on disk; this file
        // system tells them apart, so the dependency is read from the folder of the corpus.
        const auto on_disk = load_detail::corpus_folder_name(folder, candidate);
        if (!on_disk) continue;
        const auto manifest = manifest_path(folder, *on_disk);
        if (!manifest) continue;
        const auto dep_toc = read_manifest(*manifest);
        if (!dep_toc) continue;

        load_dependencies(host, folder, *dep_toc, lower_names, visited, loaded);
        FileLoad files = load_addon_files(host, folder, *on_disk, *dep_toc);
        host.mark_addon_loaded(candidate);
        host.fire_event("ADDON_LOADED", {quarnel_ui::script::types::ScriptValue(candidate)});
        loaded.push_back(LoadedDep{candidate, std::move(files)});
    }
}

}  // namespace quarnel_app::addon_harness
