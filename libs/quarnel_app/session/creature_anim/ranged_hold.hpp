// The markers of a unit's drawn ranged shot: the hold of its ranged attack and the latch that keeps
// the nocked ammunition at the bow string. They live on the session floor because a server path that
// moves a unit drops them; the animation driver sets and reads them.
#pragma once

namespace quarnel_app::creature_anim {

struct RangedHold {};
struct NockLatch {};

}  // namespace quarnel_app::creature_anim
