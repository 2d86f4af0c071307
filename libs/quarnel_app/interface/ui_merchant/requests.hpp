// What the player asks of the vendor. Once per frame, after the interface's input, the drain takes
// the vendor requests the interface queued (buybacks, repairing everything, purchases by row, sales of
// the cursor's item, purchases dropped onto a bag slot, closing), checks each against the open vendor
// and the player's fields, and sends the matching commands. Nothing waits for the answers; they
// arrive as the vendor's server events. Closing is local: nothing is sent.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_merchant/repair_purse.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_merchant {

// The player's own entity: its fields and GUID.
using SelfStore = engine::Query<const ::quarnel_app::net::ObjectStore&, const ::quarnel_app::net::Guid&,
                                engine::With<::quarnel_app::net::SelfPlayer>>;

// Every queued vendor request once per frame, in queue order; without an interface the queues wait.
void drain_merchant(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                    engine::ResMut<MerchantOpen> merchant, SelfStore self, RepairPurse purse);

}  // namespace quarnel_app::ui_merchant
