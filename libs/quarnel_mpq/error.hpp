// Errors of the archive reader: six kinds, each printed as its prefix followed by the text built
// where the error arose. Stream reads answer an IoError, which may carry an archive error.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

namespace quarnel_mpq {

class Error;

enum class IoKind : uint8_t { Other, NotFound, PermissionDenied, InvalidInput, UnexpectedEof };

// An input/output error: what the system said, or an archive error a stream read passes on.
struct IoError {
    IoKind kind = IoKind::Other;
    std::string text;
    // Set when this error carries an archive error (a stream read that failed to decode).
    std::shared_ptr<const Error> source;

    // The error of the last system call (errno), with its text.
    static IoError from_errno(int error_number);
    static IoError unexpected_eof();
    [[nodiscard]] const std::string& message() const { return text; }
};

enum class ErrorKind : uint8_t { Io, NoHeader, NotFound, Unsupported, Decompress, Corrupt };

class Error {
public:
    static Error io(IoError e);
    static Error no_header();
    static Error not_found(std::string name);
    static Error unsupported(std::string text);
    static Error decompress(std::string text);
    static Error corrupt(std::string text);

    [[nodiscard]] ErrorKind kind() const { return kind_; }
    // The carried text: the file name of NotFound, the io error's text of Io, "" for NoHeader.
    [[nodiscard]] const std::string& text() const { return text_; }
    // The input/output error of an Io error, else nullptr.
    [[nodiscard]] const IoError* io_error() const { return kind_ == ErrorKind::Io ? &io_ : nullptr; }
    // The kind's prefix followed by the text ("corrupt archive: x.dbc: sector 3 is empty").
    [[nodiscard]] std::string message() const;

private:
    Error(ErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    ErrorKind kind_;
    std::string text_;
    IoError io_;
};

template <class T>
using Result = std::expected<T, Error>;

}  // namespace quarnel_mpq
