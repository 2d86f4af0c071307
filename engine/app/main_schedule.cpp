/*
 * Edits the schedule lists by anchor and holds the engine's fixed set chains. The insert methods
 * share one helper and differ only in the list they touch and the side they pick. The set chains
 * are a read-only table that takes no part in those edits.
 */
#include "engine/app/main_schedule.hpp"

#include <algorithm>

namespace engine {

namespace {
// The first match is the anchor. Nothing checks whether the label is already listed, so inserting
// it twice makes it appear twice.
void insert_near(std::vector<ScheduleLabel>& v, ScheduleLabel anchor, ScheduleLabel label, bool after) {
    auto it = std::find(v.begin(), v.end(), anchor);
    if (it == v.end()) {
        v.insert(after ? v.end() : v.begin(), label);
        return;
    }
    v.insert(after ? it + 1 : it, label);
}
}  // namespace

void MainScheduleOrder::insert_after(ScheduleLabel anchor, ScheduleLabel label) { insert_near(labels, anchor, label, true); }
void MainScheduleOrder::insert_before(ScheduleLabel anchor, ScheduleLabel label) {
    insert_near(labels, anchor, label, false);
}
void MainScheduleOrder::insert_startup_after(ScheduleLabel anchor, ScheduleLabel label) {
    insert_near(startup_labels, anchor, label, true);
}

const std::vector<EngineSetOrder>& engine_set_order() {
    using namespace labels;
    // Built on the first call; later calls return the same table, so a caller may keep the
    // reference.
    static const std::vector<EngineSetOrder> order{
        {First, {MessageUpdate, TimeUpdate}},
        {PreUpdate, {InputSystem, UiFocus, AssetLoads}},
        {PostUpdate,
         {Animation, TransformPropagate, CameraUpdate, VisibilityPropagate, CheckVisibility, AssetEvents, UiLayout}},
    };
    return order;
}

}  // namespace engine
