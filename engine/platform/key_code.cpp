/*
 * Names key enum values by indexing tables expanded from the same lists that declare the enums, so
 * the orders match.
 */
#include "engine/platform/key_code.hpp"

#include <array>

namespace engine::platform {

namespace {
#define ENGINE_KEY_NAME(name) #name,
constexpr std::array key_names{ENGINE_KEY_CODES(ENGINE_KEY_NAME)};
constexpr std::array named_names{ENGINE_NAMED_KEYS(ENGINE_KEY_NAME)};
#undef ENGINE_KEY_NAME
}  // namespace

std::string_view key_code_name(KeyCode code) {
    // MetaLeft shares SuperLeft's value, so it comes back as "SuperLeft".
    auto i = static_cast<size_t>(code);
    return i < key_names.size() ? key_names[i] : "Unidentified";
}

std::string_view named_key_name(NamedKey key) {
    auto i = static_cast<size_t>(key);
    // NamedKey has no Unidentified entry; this fallback only marks out-of-range values.
    return i < named_names.size() ? named_names[i] : "Unidentified";
}

}  // namespace engine::platform
