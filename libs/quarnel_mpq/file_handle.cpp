/*
 * Wraps one POSIX descriptor and closes it once: a move leaves -1 behind, which the destructor and
 * move assignment skip. Reads go through read_at, which repeats pread until the buffer is full or
 * the file ends; read_exact_at turns its short count into an error.
 */
#include "quarnel_mpq/file_handle.hpp"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quarnel_mpq {

std::expected<FileHandle, IoError> FileHandle::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(IoError::from_errno(errno));
    return FileHandle(fd);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<uint64_t, IoError> FileHandle::length() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::unexpected(IoError::from_errno(errno));
    // A folder opens for reading on POSIX but cannot be read as an archive.
    if (S_ISDIR(st.st_mode)) return std::unexpected(IoError::from_errno(EISDIR));
    return uint64_t(st.st_size);
}

std::expected<size_t, IoError> FileHandle::read_at(uint64_t offset, std::span<uint8_t> out) const {
    size_t done = 0;
    while (done < out.size()) {
        const uint64_t at = offset + done;
        // No file reaches an offset that off_t cannot hold, so this counts as the end; the cast
        // below could turn it negative.
        if (at > uint64_t(std::numeric_limits<off_t>::max())) break;
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(at));
        if (n < 0) {
            // A signal came before any byte was read: ask for the same range again.
            if (errno == EINTR) continue;
            return std::unexpected(IoError::from_errno(errno));
        }
        // End of file: the short count is an answer here, not an error.
        if (n == 0) break;
        done += size_t(n);
    }
    return done;
}

std::expected<void, IoError> FileHandle::read_exact_at(uint64_t offset, std::span<uint8_t> out) const {
    auto n = read_at(offset, out);
    if (!n) return std::unexpected(std::move(n.error()));
    if (*n < out.size()) return std::unexpected(IoError::unexpected_eof());
    return {};
}

}  // namespace quarnel_mpq
