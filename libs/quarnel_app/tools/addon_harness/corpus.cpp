// Reading the addon corpus: the addon folders that hold a manifest, in the order the game lists
// them, and the small file helpers every harness step shares. Paths inside the harness are
// interface paths ("Interface/AddOns/<addon>/<file>", forward slashes), read through the same
// reader the interface uses, so a file outside the corpus falls back to the game's archives.
#include "quarnel_app/tools/addon_harness/harness.hpp"

#include <system_error>

#include "engine/core/utf8.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/interface/ui_script/addons/addon.hpp"
#include "quarnel_app/interface/ui_script/addons/discovery.hpp"
#include "quarnel_app/interface/ui_script/load_log/load_log.hpp"
#include "quarnel_assets/world_assets/any_case.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/addon_load/load.hpp"
#include "quarnel_ui/source.hpp"

namespace quarnel_app::addon_harness {

namespace fs = std::filesystem;

// Named per file: the unity build puts the harness sources into one translation unit.
namespace corpus_detail {

std::string addon_folder_path(std::string_view name) {
    return std::string(quarnel_ui::script::addon::addon_path_prefix) + std::string(name);
}

// The reference of every occurrence of `file="` in a text, in text order: the characters up to the
// next double quote. An occurrence without its closing quote is passed over; the search for the next
// occurrence goes on right after the opening quote, so one that begins inside a reference counts too.
Texts file_references(std::string_view text) {
    constexpr std::string_view OPEN = "file=\"";
    Texts refs;
    size_t at = 0;
    while ((at = text.find(OPEN, at)) != std::string_view::npos) {
        at += OPEN.size();
        const size_t end = text.find('"', at);
        if (end != std::string_view::npos) refs.emplace_back(text.substr(at, end - at));
    }
    return refs;
}

std::string folder_of(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// Every file the manifest reaches, and the text of those that could be read: each file is read
// once, for its references and for its text together.
struct SourceWalk {
    Texts paths;
    SourceTexts texts;
};

SourceWalk walk_sources(const Path& folder, std::string_view name, const Texts& manifest_files) {
    const std::string base = addon_folder_path(name);
    Texts stack;
    stack.reserve(manifest_files.size());
    for (const std::string& file : manifest_files) stack.push_back(quarnel_ui::loader::join_ref(base, file));

    NameSet visited;
    SourceWalk walk;
    while (!stack.empty()) {
        std::string path = std::move(stack.back());
        stack.pop_back();
        if (!visited.insert(path).second) continue;
        if (auto text = read_text(folder, path)) {
            const std::string dir = folder_of(path);
            for (const std::string& ref : file_references(*text))
                stack.push_back(quarnel_ui::loader::join_ref(dir, ref));
            walk.texts.emplace_back(path, std::move(*text));
        }
        walk.paths.push_back(std::move(path));
    }
    return walk;
}

}  // namespace corpus_detail

Corpus corpus(const Path& folder) {
    Texts names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind_ec;
        if (!it->is_directory(kind_ec)) continue;  // follows links
        std::string name = it->path().filename().string();
        if (!engine::utf8::valid(name)) continue;
        if (!manifest_path(folder, name)) continue;
        names.push_back(std::move(name));
    }
    ui_script::addons::sort_by_directory_order(names);

    Corpus out;
    for (const std::string& name : names) out.lower_names.insert(quarnel_bytes::ascii_lower(name));
    for (const std::string& name : names) {
        const auto manifest = manifest_path(folder, name);
        if (!manifest) continue;  // vanished since the listing
        out.infos.push_back(ui_script::addons::info_from_toc(name, parsed_manifest(*manifest)));
    }
    out.names = std::move(names);
    return out;
}

// The first entry of the addon's folder, in the order it lists them, that is "<name>.toc" in any
// ASCII letter case.
std::optional<Path> manifest_path(const Path& folder, std::string_view name) {
    // The name comes from the caller (a probe names its addon); one that is no plain folder name
    // would lead the lookup out of the corpus folder, so it finds nothing.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos)
        return std::nullopt;
    return quarnel_assets::world_assets::first_listed_ignoring_case(folder / Path(std::string(name)),
                                                                    std::string(name) + ".toc");
}

std::optional<quarnel_ui::toc::Toc> read_manifest(const Path& manifest) {
    const auto bytes = local_state::read(manifest);
    if (!bytes) return std::nullopt;
    return quarnel_ui::toc::Toc::parse(quarnel_ui::source::decode(as_text(*bytes)));
}

quarnel_ui::toc::Toc parsed_manifest(const Path& manifest) {
    return read_manifest(manifest).value_or(quarnel_ui::toc::Toc::parse(""));
}

Texts source_files(const Path& folder, std::string_view name, const Texts& manifest_files) {
    return corpus_detail::walk_sources(folder, name, manifest_files).paths;
}

SourceTexts source_texts(const Path& folder, std::string_view name, const Texts& manifest_files) {
    return corpus_detail::walk_sources(folder, name, manifest_files).texts;
}

std::optional<std::string> read_text(const Path& folder, std::string_view path) {
    const auto bytes = ui_script::addons::read_addon_file(folder, path);
    if (!bytes) return std::nullopt;
    return quarnel_ui::source::decode(as_text(*bytes));
}

std::string_view as_text(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool is_lua(std::string_view file_name) { return ui_script::addons::is_lua(file_name); }

std::string framexml_digest() { return ui_script::load_log::framexml_digest(); }

}  // namespace quarnel_app::addon_harness
