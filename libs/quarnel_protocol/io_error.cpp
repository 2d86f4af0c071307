/*
 * Words an error for messages: fixed sentences for two kinds, and strerror on the stored errno for
 * Os.
 */
#include "quarnel_protocol/io_error.hpp"

#include <cstring>

namespace quarnel_protocol {

std::string IoError::text() const {
    switch (kind) {
        case Kind::UnexpectedEof: return "failed to fill whole buffer";
        case Kind::TimedOut: return "read timed out";
        case Kind::Os: break;
    }
    return std::strerror(os_error);
}

}  // namespace quarnel_protocol
