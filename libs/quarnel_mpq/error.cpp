/*
 * Builds both error types and renders them as text. An IoError comes from an errno value or a
 * short read; Error::io wraps it whole, so its kind and source stay reachable through io_error().
 * The kind's prefix is added only in message(), which leaves text() bare.
 */
#include "quarnel_mpq/error.hpp"

#include <cerrno>
#include <system_error>

namespace quarnel_mpq {

IoError IoError::from_errno(int error_number) {
    IoKind kind = IoKind::Other;
    // Errno values without a test here keep Other: the EISDIR that FileHandle::length() passes is
    // one.
    if (error_number == ENOENT) kind = IoKind::NotFound;
    if (error_number == EACCES || error_number == EPERM) kind = IoKind::PermissionDenied;
    if (error_number == EINVAL) kind = IoKind::InvalidInput;
    return IoError{kind, std::system_category().message(error_number), nullptr};
}

IoError IoError::unexpected_eof() { return IoError{IoKind::UnexpectedEof, "failed to fill whole buffer", nullptr}; }

Error Error::io(IoError e) {
    // The text is copied, not moved, because e moves into io_ whole on the next line.
    Error out(ErrorKind::Io, e.text);
    out.io_ = std::move(e);
    return out;
}
Error Error::no_header() { return Error(ErrorKind::NoHeader, ""); }
Error Error::not_found(std::string name) { return Error(ErrorKind::NotFound, std::move(name)); }
Error Error::unsupported(std::string text) { return Error(ErrorKind::Unsupported, std::move(text)); }
Error Error::decompress(std::string text) { return Error(ErrorKind::Decompress, std::move(text)); }
Error Error::corrupt(std::string text) { return Error(ErrorKind::Corrupt, std::move(text)); }

std::string Error::message() const {
    switch (kind_) {
        case ErrorKind::Io: return "io: " + text_;
        case ErrorKind::NoHeader: return "not an MPQ archive (no header signature found)";
        case ErrorKind::NotFound: return "file not in archive: " + text_;
        case ErrorKind::Unsupported: return "unsupported (outside 1.12.1 envelope): " + text_;
        case ErrorKind::Decompress: return "decompress: " + text_;
        case ErrorKind::Corrupt: return "corrupt archive: " + text_;
    }
    // Reached only if kind_ holds no named enumerator.
    return text_;
}

}  // namespace quarnel_mpq
