/*
 * Turns raw bytes into text by handing them to quarnel_bytes.
 */
#include "quarnel_m2/types.hpp"

#include "quarnel_bytes/utf8_lossy.hpp"

namespace quarnel_m2 {

std::string lossy_utf8(Bytes in) {
    return quarnel_bytes::utf8_lossy(in);
}

}  // namespace quarnel_m2
