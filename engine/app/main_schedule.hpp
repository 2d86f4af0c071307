// The frame order as data: the start-up and per-frame schedules of the main world (a resource the
// plug-ins may edit while they build), and the engine's sets inside them, each list chained.
#pragma once

#include <vector>

#include "engine/ecs/label.hpp"

namespace engine {

struct MainScheduleOrder {
    // Start-up (once): the initial state transition comes right after PostStartup.
    std::vector<ScheduleLabel> startup_labels{Startup, PostStartup, StateTransition};
    // Every frame.
    std::vector<ScheduleLabel> labels{First, PreUpdate, StateTransition, Update, PostUpdate, Last};

    // Inserts `label` right after / before `anchor` (at the end / front when `anchor` is absent).
    void insert_after(ScheduleLabel anchor, ScheduleLabel label);
    void insert_before(ScheduleLabel anchor, ScheduleLabel label);
    void insert_startup_after(ScheduleLabel anchor, ScheduleLabel label);
};

// The engine's sets.
namespace labels {
inline const SetLabel MessageUpdate = declare_set("MessageUpdate");
inline const SetLabel TimeUpdate = declare_set("TimeUpdate");
inline const SetLabel InputSystem = declare_set("InputSystem");
inline const SetLabel UiFocus = declare_set("UiFocus");
inline const SetLabel AssetLoads = declare_set("AssetLoads");
inline const SetLabel Animation = declare_set("Animation");
inline const SetLabel TransformPropagate = declare_set("TransformPropagate");
inline const SetLabel CameraUpdate = declare_set("CameraUpdate");
inline const SetLabel VisibilityPropagate = declare_set("VisibilityPropagate");
inline const SetLabel CheckVisibility = declare_set("CheckVisibility");
inline const SetLabel AssetEvents = declare_set("AssetEvents");
inline const SetLabel UiLayout = declare_set("UiLayout");
}  // namespace labels

struct EngineSetOrder {
    ScheduleLabel schedule;
    std::vector<SetLabel> chain;  // each set runs after the one before it
};

// First: messages swap, then the time update. PreUpdate: input, UI focus, asset loads applied.
// PostUpdate: animation → transform propagation → camera update → visibility propagation →
// visibility check → asset events → UI layout.
const std::vector<EngineSetOrder>& engine_set_order();

}  // namespace engine
