// Signed 32-bit arithmetic that wraps as the client's does, without the undefined behaviour of
// overflowing `int32_t` in C++: values from files can be anything.
#pragma once

#include <cstdint>

namespace quarnel_formats::spells::wrapping {

constexpr int32_t add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace quarnel_formats::spells::wrapping
