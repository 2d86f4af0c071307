/*
 * Flattens includes by a depth-first copy, line by line: expand_into appends plain lines to one
 * output string and calls itself where a line names another file, while a stack of the open paths
 * stops loops. ExpandedSources does this for a whole table in its constructor, so later lookups
 * only search a map. An error gains one context per level on its way out and so reads from the
 * outermost file to the one that failed.
 */
#include "engine/render/shaders/include.hpp"

#include <algorithm>

#include "engine/core/fatal.hpp"
#include "engine/render/shaders/shaders.hpp"

namespace engine::render::shaders {

namespace include_detail {

constexpr std::string_view kIncludeLine = "#include \"";
constexpr std::string_view kScheme = "embedded://";
// Chunks include chunks a level or two deep; anything deeper is a loop the stack check missed.
constexpr size_t kMaxDepth = 8;

// The path an include names, seen from the file at `from`.
std::string resolve(std::string_view from, std::string_view name) {
    if (name.starts_with(kScheme)) return std::string(name);
    const size_t slash = from.rfind('/');
    return std::string(slash == std::string_view::npos ? std::string_view{} : from.substr(0, slash + 1)) +
           std::string(name);
}

// `stack` holds the files now open, outermost first. A failure leaves `out` and `stack`
// part-filled, so the caller must drop both, as expand_includes does.
Result<void> expand_into(std::string& out, std::string_view path, std::string_view text, const SourceLookup& lookup,
                         std::vector<std::string>& stack) {
    // The outermost file counts too: seven levels of include fit below it and the eighth fails.
    if (stack.size() >= kMaxDepth) return failf("includes nested deeper than {} files", kMaxDepth);
    stack.emplace_back(path);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        // The prefix has 10 characters, so a line needs at least 12 to hold a name. Without the
        // length test the bare prefix, which also ends in a quote, would make the subtraction
        // below wrap around.
        if (line.size() > kIncludeLine.size() + 1 && line.starts_with(kIncludeLine) && line.ends_with('"')) {
            const std::string target =
                resolve(path, line.substr(kIncludeLine.size(), line.size() - kIncludeLine.size() - 1));
            if (std::ranges::find(stack, target) != stack.end())
                return failf("{} includes itself", target);
            const auto included = lookup(target);
            if (!included) return failf("no compiled-in file {} to include", target);
            if (auto r = expand_into(out, target, *included, lookup, stack); !r)
                return std::unexpected(std::move(r.error()).with_context("including " + target));
            // An included file without a final line break still ends its own lines.
            if (!out.empty() && out.back() != '\n' && end < text.size()) out += '\n';
        } else {
            out += line;
            if (end < text.size()) out += '\n';
        }
        at = end + 1;
    }
    // Closed files leave the stack, so two includes of one file side by side are no loop: its text
    // is simply written twice.
    stack.pop_back();
    return {};
}

std::optional<std::string_view> find_raw(std::span<const EmbeddedFile> files, std::string_view path) {
    for (const auto& f : files)
        if (f.path == path) return f.text();
    return std::nullopt;
}

}  // namespace include_detail

Result<std::string> expand_includes(std::string_view path, std::string_view text, const SourceLookup& lookup) {
    std::string out;
    out.reserve(text.size());
    std::vector<std::string> stack;
    if (auto r = include_detail::expand_into(out, path, text, lookup, stack); !r)
        return std::unexpected(std::move(r.error()).with_context(std::string(path)));
    return out;
}

ExpandedSources::ExpandedSources(std::span<const EmbeddedFile> files) {
    const SourceLookup lookup = [files](std::string_view path) -> std::optional<std::string_view> {
        if (auto own = include_detail::find_raw(files, path)) return own;
        return include_detail::find_raw(embedded_files(), path);
    };
    files_.reserve(files.size());
    for (const auto& f : files) {
        auto text = expand_includes(f.path, f.text(), lookup);
        if (!text) fatal("shaders: " + text.error().to_string());
        texts_.insert_or_assign(std::string(f.path), std::move(*text));
    }
    // Views are taken once the map holds every text: its nodes never move.
    for (const auto& f : files) {
        // The loop above stored each path or ended the program, so this search cannot miss.
        const std::string& text = texts_.find(f.path)->second;
        files_.push_back({f.path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())});
    }
}

std::optional<std::string_view> ExpandedSources::find(std::string_view path) const {
    if (auto it = texts_.find(path); it != texts_.end()) return std::string_view(it->second);
    return std::nullopt;
}

}  // namespace engine::render::shaders
