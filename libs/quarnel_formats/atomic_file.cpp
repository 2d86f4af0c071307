/*
 * Writes a file through a temporary sibling and renames it over the target at the end. create
 * opens the sibling, write collects bytes in a buffer that flush empties to the descriptor, and
 * commit finishes the job. The descriptor doubles as the state: once it is -1, after a commit or a
 * move, write and commit return bad_file_descriptor.
 */
#include "quarnel_formats/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace quarnel_formats::atomic_file {

namespace {
constexpr size_t kBufferSize = 8192;
// Has to be called straight after the failing call, before anything else can change errno.
std::error_code last_error() { return {errno, std::generic_category()}; }
// Shared by the whole process, so a replacement affects every commit until it is reset.
std::atomic<RenameFn> g_rename{nullptr};
}  // namespace

void set_rename_for_tests(RenameFn fn) { g_rename.store(fn); }

std::filesystem::path temporary_for(const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    // Staying in the target's folder normally keeps both names on one file system, which a rename
    // needs.
    temp.replace_extension("tmp");
    return temp;
}

AtomicFile::AtomicFile(std::filesystem::path target, std::filesystem::path temp, int fd)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {
    buffer_.reserve(kBufferSize);
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), fd_(other.fd_),
      buffer_(std::move(other.buffer_)) {
    // Without this both objects would close the same descriptor.
    other.fd_ = -1;
}

AtomicFile::~AtomicFile() {
    // An uncommitted file leaves the target untouched; the temporary stays for the next attempt.
    if (fd_ >= 0) ::close(fd_);
}

std::expected<AtomicFile, std::error_code> AtomicFile::create(const std::filesystem::path& target) {
    if (target.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) return std::unexpected(ec);
    }
    auto temp = temporary_for(target);
    // O_TRUNC drops what an abandoned earlier attempt left in the temporary.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(last_error());
    return AtomicFile(target, std::move(temp), fd);
}

std::expected<void, std::error_code> AtomicFile::flush() {
    size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        // The system may accept only part: if 5000 of 8192 bytes are taken, the next round offers
        // the remaining 3192.
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
    return {};
}

std::expected<void, std::error_code> AtomicFile::write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) return std::unexpected(std::make_error_code(std::errc::bad_file_descriptor));
    while (!bytes.empty()) {
        // With 8000 bytes buffered and 500 arriving, 192 fill the buffer, it is flushed, and the
        // other 308 start the next one.
        const size_t take = std::min(bytes.size(), kBufferSize - buffer_.size());
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
        bytes = bytes.subspan(take);
        if (buffer_.size() == kBufferSize) {
            if (auto f = flush(); !f) return f;
        }
    }
    return {};
}

std::expected<void, std::error_code> AtomicFile::commit() {
    if (fd_ < 0) return std::unexpected(std::make_error_code(std::errc::bad_file_descriptor));
    auto flushed = flush();
    // The sync must precede the rename, or a crash could leave the target's name on data that
    // never reached the device.
    if (flushed && ::fsync(fd_) != 0) flushed = std::unexpected(last_error());
    const int fd = fd_;
    // Cleared before closing so that the destructor cannot close it again, whichever return is
    // taken below.
    fd_ = -1;
    const bool closed = ::close(fd) == 0;
    if (!flushed) return flushed;
    if (!closed) return std::unexpected(last_error());
    std::error_code ec;
    if (RenameFn rename = g_rename.load()) ec = rename(temp_, target_);
    else std::filesystem::rename(temp_, target_, ec);
    if (ec) return std::unexpected(ec);
    return {};
}

std::expected<void, std::error_code> write_atomic_bytes(const std::filesystem::path& target,
                                                        std::span<const uint8_t> bytes) {
    auto file = AtomicFile::create(target);
    if (!file) return std::unexpected(file.error());
    if (auto w = file->write(bytes); !w) return w;
    return file->commit();
}

}  // namespace quarnel_formats::atomic_file
