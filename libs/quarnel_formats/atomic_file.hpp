// Writing a file so that a reader sees either the old file or the whole new one: the bytes go to
// the sibling with the extension "tmp", are synced to the device, and the sibling is renamed over
// the target. A failure at any step, the final flush and sync included, is reported and leaves the
// target as it was.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

namespace quarnel_formats::atomic_file {

// config.toml -> config.tmp, account -> account.tmp.
std::filesystem::path temporary_for(const std::filesystem::path& target);

class AtomicFile {
public:
    // Creates the parent folders and opens (truncating) the temporary sibling.
    static std::expected<AtomicFile, std::error_code> create(const std::filesystem::path& target);
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    ~AtomicFile();

    // Buffered (8192 bytes); a full buffer is written through.
    std::expected<void, std::error_code> write(std::span<const uint8_t> bytes);
    std::expected<void, std::error_code> write(std::string_view text) {
        return write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    // Flushes the buffer, syncs, closes and renames over the target.
    std::expected<void, std::error_code> commit();

private:
    AtomicFile(std::filesystem::path target, std::filesystem::path temp, int fd);
    std::expected<void, std::error_code> flush();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::vector<uint8_t> buffer_;
};

std::expected<void, std::error_code> write_atomic_bytes(const std::filesystem::path& target,
                                                        std::span<const uint8_t> bytes);

// Replaces the final rename (nullptr: the file system's), so that tests can make it fail.
using RenameFn = std::error_code (*)(const std::filesystem::path& from, const std::filesystem::path& to);
void set_rename_for_tests(RenameFn fn);

}  // namespace quarnel_formats::atomic_file
