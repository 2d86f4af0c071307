// A small world-map catalogue for the world map tests, with a full script host around it.
//
// Continent 1, "Eastern", spans left 4000, right -4000, top 2000, bottom -6000 yards. Its zone grid
// holds zone 1 in the columns below 58, zone 2 from column 58 on, and no zone from row 80 down.
//   zone 1 "Elwynn Forest" (file "Elwynn"): left 4000, right 1000, top 2000, bottom 0; its grid
//     columns are 49 to 60, so its right edge shows zone 2;
//   zone 2 "Westfall": left 0, right -4000, top 0, bottom -4000.
// Elwynn's overlays, on the 1002 x 668 canvas (top, left, bottom, right):
//   0 no label, bit 3, (334, 501, 668, 600) — hit, but without a label it never answers;
//   1 "Goldshire", bit 3, (334, 501, 668, 600) — u 0.5 … 0.5988, v 0.5 … 1;
//   2 "Flat", bit 3, (100, 0, 100, 1002) — no height, never hit;
//   3 "Hidden", bit 40, the whole canvas — revealed only with a second explored word.
// Continent 2, "Kalimdor", has five zones and no zone grid. On the world view Eastern covers
// (0.1 … 0.6, 0.1 … 0.6) and Kalimdor (0.4 … 0.9, 0.4 … 0.9).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/worldmap/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {

inline worldmap::WorldMapOverlayView overlay(std::string name, std::optional<std::string> label, uint32_t bit,
                                             std::array<uint32_t, 4> hit_rect) {
    worldmap::WorldMapOverlayView view;
    view.texture = "Interface\\WorldMap\\Elwynn\\" + std::move(name);
    view.explore_bits = {bit};
    view.label = std::move(label);
    view.hit_rect = hit_rect;
    view.texture_width = 256;
    view.texture_height = 128;
    view.offset_x = hit_rect[1];
    view.offset_y = hit_rect[0];
    return view;
}

inline worldmap::WorldMapContinentView eastern() {
    worldmap::WorldMapContinentView c;
    c.name = "Eastern Kingdoms";
    c.file = "Azeroth";
    c.bounds = {4000, -4000, 2000, -6000};
    c.world_rect = {0.1f, 0.1f, 0.6f, 0.6f};
    c.zone_grid.resize(worldmap::kZoneGridCells);
    for (size_t row = 0; row < 80; ++row)
        for (size_t column = 0; column < worldmap::kZoneGridSide; ++column)
            c.zone_grid[row * worldmap::kZoneGridSide + column] = column < 58 ? 1 : 2;
    worldmap::WorldMapZoneView elwynn{.name = "Elwynn Forest", .file = "Elwynn"};
    elwynn.bounds = {4000, 1000, 2000, 0};
    elwynn.area_id = 12;
    elwynn.overlays = {
        overlay("Unlabelled", std::nullopt, 3, {334, 501, 668, 600}),
        overlay("Goldshire", "Goldshire", 3, {334, 501, 668, 600}),
        overlay("Flat", "Flat", 3, {100, 0, 100, 1002}),
        overlay("Hidden", "Hidden", 40, {0, 0, 668, 1002}),
    };
    worldmap::WorldMapZoneView westfall{.name = "Westfall", .file = "Westfall"};
    westfall.bounds = {0, -4000, 0, -4000};
    c.zones = {elwynn, westfall};
    return c;
}

inline worldmap::WorldMapContinentView kalimdor() {
    worldmap::WorldMapContinentView c;
    c.name = "Kalimdor";
    c.file = "Kalimdor";
    c.bounds = {12000, -12000, 12000, -12000};
    c.world_rect = {0.4f, 0.4f, 0.9f, 0.9f};
    for (const char* name : {"Durotar", "Mulgore", "The Barrens", "Ashenvale", "Tanaris"})
        c.zones.push_back(worldmap::WorldMapZoneView{.name = name, .file = name});
    return c;
}

// A Lua call and everything it answers, as SheetHost::answer shows it.
struct Call {
    const char* call;
    const char* want;
};

struct MapHost : SheetHost {
    MapHost() {
        host.set_world_map_catalog({eastern(), kalimdor()});
        host.set_world_map_explored({1u << 3});
        take_updates();
    }

    // How many "WORLD_MAP_UPDATE" events were queued since the last take; the queue is emptied.
    size_t take_updates() {
        model::ModelMut model = host.model_mut();
        size_t count = 0;
        for (const auto& [name, args] : model->queued_events) {
            EXPECT_TRUE(args.empty()) << name;
            if (name == "WORLD_MAP_UPDATE") ++count;
        }
        model->queued_events.clear();
        return count;
    }

    worldmap::WorldMapSelection selection() const { return host.world_map_selection(); }
};

}  // namespace quarnel_ui::script::testing
