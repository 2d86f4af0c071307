/*
 * Words an Error as one line of text, with `kind` deciding which of `what`, `first` and `second`
 * are used; the decoder tests compare these strings exactly.
 */
#include "quarnel_blp/error.hpp"

#include <fmt/format.h>

namespace quarnel_blp {

std::string Error::message() const {
    switch (kind) {
        case ErrorKind::BadMagic: return "not a BLP2 file (bad magic)";
        case ErrorKind::Truncated: return fmt::format("truncated BLP: {}", what);
        case ErrorKind::UnknownCompression: return fmt::format("unknown BLP compression {}", first);
        case ErrorKind::ShortColorMap: return "BLP color map shorter than 256 entries";
        case ErrorKind::MipOutOfBounds: return fmt::format("BLP mip level {} out of bounds", first);
        case ErrorKind::TooLarge:
            return fmt::format("BLP dimensions {}x{} exceed the {} sanity cap", first, second, kMaxSide);
    }
    // Reached only when `kind` holds none of the enumerators.
    return "unknown BLP error";
}

}  // namespace quarnel_blp
