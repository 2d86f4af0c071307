// Shared GLSL chunks: a line `#include "name.glsl"` in a compiled-in source stands for the text of
// another compiled-in file, so the engine's and the libraries' shaders keep common code once. A name
// is either a whole "embedded://" path or a file of the including file's folder.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/embedded_file.hpp"
#include "engine/core/error.hpp"

namespace engine::render::shaders {

// The raw text of a compiled-in file by its path, or none.
using SourceLookup = std::function<std::optional<std::string_view>(std::string_view path)>;

// `text` (the file at `path`) with every include line replaced by the expanded text of the file it
// names, each looked up through `lookup`. Fails on a name that finds nothing, on a file that
// includes itself through any chain, and on chains deeper than a handful of files.
Result<std::string> expand_includes(std::string_view path, std::string_view text, const SourceLookup& lookup);

// One library's compiled-in sources with their includes expanded, made once. Names resolve among
// the table's own files first, then among the engine's. A broken include in a compiled-in file is a
// broken build: it ends the program with the error.
class ExpandedSources {
public:
    explicit ExpandedSources(std::span<const EmbeddedFile> files);

    std::optional<std::string_view> find(std::string_view path) const;
    // Every file expanded, in table order; the views live as long as this table.
    std::span<const EmbeddedFile> files() const { return files_; }

private:
    std::map<std::string, std::string, std::less<>> texts_;
    std::vector<EmbeddedFile> files_;
};

}  // namespace engine::render::shaders
