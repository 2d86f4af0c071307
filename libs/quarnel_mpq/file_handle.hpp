// A read-only handle on the archive file with positioned reads: each reader owns one, and reads
// never move a shared file position, so readers on other threads do not disturb each other.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <utility>

#include "quarnel_mpq/error.hpp"

namespace quarnel_mpq {

class FileHandle {
public:
    static std::expected<FileHandle, IoError> open(const std::filesystem::path& path);

    FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    // The file's length from its metadata.
    [[nodiscard]] std::expected<uint64_t, IoError> length() const;
    // Fills the whole buffer from the offset; a file that ends first is an UnexpectedEof error.
    [[nodiscard]] std::expected<void, IoError> read_exact_at(uint64_t offset, std::span<uint8_t> out) const;
    // Reads as many bytes as the file has from the offset, up to the buffer's length.
    [[nodiscard]] std::expected<size_t, IoError> read_at(uint64_t offset, std::span<uint8_t> out) const;

private:
    explicit FileHandle(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace quarnel_mpq
