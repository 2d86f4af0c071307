// The sorted transparent phase: view depth plus bias as the key, a stable ascending sort, and
// batch ranges that let one item draw a merged run while the loop passes over the rest.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/sorted_phase.hpp"

namespace {

using namespace engine::render;

TEST(SortedPhase, KeyIsViewDepthPlusBias) {
    // A camera at (0, 0, 10) looking down −Z; one turned to look down +X from the origin.
    const glm::mat4 ahead = glm::translate(glm::mat4(1), glm::vec3(0, 0, 10));
    const glm::mat4 turned = glm::inverse(glm::lookAt(glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)));
    struct Case {
        const char* name;
        glm::mat4 world_from_view;
        glm::vec3 point;
        float bias;
        float key;
    };
    const Case cases[] = {
        {"a point 10 ahead", ahead, {0, 0, 0}, 0, -10},
        {"sideways offset does not change depth", ahead, {7, -3, 0}, 0, -10},
        {"behind the camera is positive", ahead, {0, 0, 12}, 0, 2},
        {"water's bias puts it far behind", ahead, {0, 0, 0}, -20000, -20010},
        {"a turned camera measures along its own axis", turned, {5, 1, 2}, 1, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ViewRangefinder(c.world_from_view).sort_key(c.point, c.bias), c.key, 1e-4f);
    }
}

TEST(SortedPhase, SortsAscendingKeepingEqualKeysInQueueOrder) {
    Phases phases;
    const engine::Entity view{1, 0};
    const float keys[] = {-5, -20000, -5, 3, -5, -1e6f};
    auto& items = phases.of(view, Phase::Transparent3d);
    for (uint32_t i = 0; i < 6; ++i) {
        PhaseItem it;
        it.sort = keys[i];
        it.pipeline = 9 - i;  // pipelines play no part in the transparent order
        it.extra = i;
        items.push_back(it);
    }
    phases.sort();
    std::vector<uint64_t> order;
    for (const auto& it : *phases.find(view, Phase::Transparent3d)) order.push_back(it.extra);
    EXPECT_EQ(order, (std::vector<uint64_t>{5, 1, 0, 2, 4, 3}));
}

TEST(SortedPhase, BatchRangesPassOverTheItemsOfTheirRun) {
    // Items 0–2 merged into one call, 3 alone, 4 with an empty range, 5–6 merged; a run that
    // claims more items than are left stops at the end.
    std::vector<PhaseItem> items(8);
    set_batch_range(items[0], 0, 3);
    set_batch_range(items[3], 1, 1);
    set_batch_range(items[4], 0, 0);
    set_batch_range(items[5], 2, 2);
    set_batch_range(items[7], 3, 5);
    std::vector<size_t> visited;
    for (size_t i = 0; i < items.size(); i = next_item(items, i)) visited.push_back(i);
    EXPECT_EQ(visited, (std::vector<size_t>{0, 3, 4, 5, 7}));
    EXPECT_EQ(items[4].count, 0u) << "an empty range draws nothing but still moves on by one";
    EXPECT_EQ(items[5].first, 2u);
}

}  // namespace
