// The game data the world's loaders and catalogs share: the patch chain of the installation's
// archives. Present only when an installation was found; it comes into being in AssetSet.
#pragma once

#include <memory>

#include "engine/ecs/label.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_assets {

inline constexpr engine::SetLabel AssetSet{"AssetSet"};

struct WorldAssets {
    // Reads through the chain are independent positioned reads, so readers share it without a lock.
    std::shared_ptr<const quarnel_formats::chain::Chain> chain;
};

}  // namespace quarnel_assets
