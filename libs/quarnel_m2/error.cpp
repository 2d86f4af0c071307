/*
 * Maps the error kind to its text, adding the stored version for an unsupported one; truncation
 * uses the final return.
 */
#include "quarnel_m2/error.hpp"

#include <fmt/format.h>

namespace quarnel_m2 {

std::string Error::to_string() const {
    switch (kind_) {
        case Kind::NotMd20: return "not an MD20 model";
        case Kind::UnsupportedVersion: return fmt::format("unsupported M2 version {} (expected 256..=263)", version_);
        case Kind::Truncated: break;
    }
    return "truncated M2";
}

}  // namespace quarnel_m2
