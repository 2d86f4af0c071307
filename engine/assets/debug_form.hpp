// The debug form of an asset id, as diagnostic lines print one: "AssetId { index: 3, generation: 0 }".
#pragma once

#include <cstdint>
#include <string>

#include "engine/assets/handle.hpp"

namespace engine {

inline std::string debug_asset_id(uint32_t index, uint32_t generation) {
    return "AssetId { index: " + std::to_string(index) + ", generation: " + std::to_string(generation) + " }";
}
template <class A>
std::string debug_form(AssetId<A> id) {
    return debug_asset_id(id.index, id.gen);
}

}  // namespace engine
