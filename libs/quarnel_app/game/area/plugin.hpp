// The zone feed: the shared AreaTable catalog loaded once, and every frame the player's zone,
// sub-zone and interior pushed to the interface with the zone events the interface listens to.
//   area_table   AreaTableRes, the catalog every module that names areas reads
//   zone_events  ZoneInfo, the per-VM cache, the frame's step and the two systems
//   plugin       AreaPlugin: ZoneInfo; Startup: load_area_table after AssetSet; Update:
//                feed_zone_events in ZoneFeed, after UiInput and AreaAuthoritySet
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_app::area {

// The set of feed_zone_events; the automation bridge reads ZoneInfo after it.
inline const engine::SetLabel ZoneFeed = engine::declare_set("quarnel_app::area::ZoneFeed");

struct AreaPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::area::AreaPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::area
