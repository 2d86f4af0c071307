// The realm categories of the client's region (the realm list's tabs), read once at start-up from
// the category table of the game data.
#pragma once

#include <optional>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/screens/realm_select/realms.hpp"

namespace quarnel_formats::chain {
class Chain;
}
namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::realm_select::category {

// The region's categories in table order; none, with a warning, when the table cannot be read. An
// empty list warns too: every realm then lists on one untabbed page.
[[nodiscard]] std::optional<std::vector<quarnel_formats::cfg_categories::RealmCategory>> read_categories(
    const quarnel_formats::chain::Chain& chain);

// Start-up, after the asset set: fills `categories`; without game data it stays none.
void load_categories(engine::ResMut<Realms> realms, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::realm_select::category
