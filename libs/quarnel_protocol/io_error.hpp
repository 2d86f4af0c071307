// The one I/O error of the protocol library's readers: a message body that ends early and a
// stream that ends early are the same error ("failed to fill whole buffer").
#pragma once

#include <string>

namespace quarnel_protocol {

struct IoError {
    enum class Kind {
        UnexpectedEof,  // the body or the stream ended before the value was complete
        TimedOut,       // a read waited longer than the connection's read time-out
        Os,             // any other error of the operating system (os_error holds errno)
    };
    Kind kind = Kind::UnexpectedEof;
    int os_error = 0;

    static IoError eof() { return {}; }
    static IoError timed_out() { return {Kind::TimedOut, 0}; }
    static IoError os(int err) { return {Kind::Os, err}; }

    // "failed to fill whole buffer", "read timed out", or the operating system's text
    [[nodiscard]] std::string text() const;
    bool operator==(const IoError&) const = default;
};

}  // namespace quarnel_protocol
