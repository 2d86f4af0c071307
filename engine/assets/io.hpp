// Asset sources: readers by scheme ("embedded", "mpq", …) and their errors, plus the registry of
// files embedded in the binary that serves the "embedded" source.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/embedded_file.hpp"

namespace engine {

struct IoError {
    enum Kind : uint8_t { NotFound, Io, Other };
    Kind kind = Other;
    std::string path;     // NotFound: the path asked for
    std::string message;  // Io / Other: what went wrong, with its causes

    static IoError not_found(std::string_view p) { return {NotFound, std::string(p), {}}; }
    static IoError io(std::string m) { return {Io, {}, std::move(m)}; }
    static IoError other(std::string m) { return {Other, {}, std::move(m)}; }
    // "path not found: {path}" or the message.
    std::string to_string() const;
};

// One reader of a source. The server asks the source's factory for a reader per load and may call
// readers from several I/O threads at once.
struct AssetReader {
    virtual ~AssetReader() = default;
    virtual std::expected<std::vector<uint8_t>, IoError> read(std::string_view path) = 0;
    // The settings file that belongs to an asset.
    virtual std::expected<std::vector<uint8_t>, IoError> read_meta(std::string_view path) {
        return std::unexpected(IoError::not_found(path));
    }
    virtual bool is_directory(std::string_view) { return false; }
    virtual std::expected<std::vector<std::string>, IoError> read_directory(std::string_view path) {
        return std::unexpected(IoError::not_found(path));
    }
};

// Files compiled into the binary, by path without the "embedded://" scheme ("engine/render/shaders/x.glsl").
class EmbeddedAssets {
public:
    void insert(std::string_view path, std::span<const uint8_t> bytes);
    void insert_all(std::span<const EmbeddedFile> files);
    std::expected<std::vector<uint8_t>, IoError> read(std::string_view path) const;
    bool contains(std::string_view path) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<uint8_t>, std::less<>> files_;
};

// An asset path: "scheme://path/name.ext#label" (no "scheme://": the default source "").
struct AssetPath {
    std::string source, path, label;

    static AssetPath parse(std::string_view text);
    // The whole text again ("scheme://path#label").
    std::string to_string() const;
    std::string without_label() const;
    // Lower-case extensions to try for a loader, longest first ("tar.gz", then "gz").
    std::vector<std::string> extensions() const;
};

}  // namespace engine
