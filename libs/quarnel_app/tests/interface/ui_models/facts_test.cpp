// The facts a model frame learns about a model file, measured from the loaded model of a fixture
// file: sequence lengths, ids and looping in file order, its cameras and its bounding box.
#include "quarnel_app/interface/ui_models/facts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "tests/fixtures/m2_builder.hpp"

namespace quarnel_app::ui_models {
namespace {

using quarnel_assets::m2::M2Model;
using quarnel_fixtures::M2Builder;
using quarnel_fixtures::M2SequenceSpec;
using quarnel_ui::widget::kinds::SequenceFacts;

M2Model load(M2Builder& b) {
    engine::World w;
    auto& server = w.insert_resource(engine::AssetServer());
    engine::init_asset<M2Model>(w);
    engine::init_asset<engine::AnimationClip>(w);
    engine::init_asset<engine::AnimationGraph>(w);
    engine::init_asset<engine::SkinnedMeshInverseBindposes>(w);
    engine::init_asset<engine::Image>(w);
    engine::LoadContext ctx(server.state(), "mpq://fixture/facts.m2");
    auto model = quarnel_assets::m2::load_m2_model(b.build(), ctx);
    EXPECT_TRUE(model) << (model ? "" : model.error().to_string());
    return model ? std::move(*model) : M2Model{};
}

M2SequenceSpec sequence(uint16_t id, uint32_t start, uint32_t end, uint32_t flags) {
    M2SequenceSpec s;
    s.id = id;
    s.start = start;
    s.end = end;
    s.flags = flags;
    return s;
}

TEST(SequenceFacts, EverySequenceInFileOrderWithItsLengthIdAndLooping) {
    M2Builder b;
    quarnel_fixtures::m2_add_quad(b, {});
    b.sequences({
        sequence(0, 0, 1000, 0x20),      // stand: bit 0 clear, looping
        sequence(4, 1000, 1833, 0x21),   // bit 0 set: plays once
        sequence(26, 5000, 4000, 0x20),  // ends before it starts
        sequence(4, 6000, 6000, 0x00),   // no length
        sequence(5, 7000, 7250, 0x00),   // another id after them, looping
    });
    // The model loader keeps only sequences that last: one that ends before it starts, or where it
    // starts, is not a sequence of the loaded model and so has no facts.
    const std::vector<SequenceFacts> want{{1000, 0, true}, {833, 4, false}, {250, 5, true}};
    EXPECT_EQ(facts_of(load(b)).sequences, want);
}

TEST(SequenceFacts, AModelWithoutSequencesHasNone) {
    M2Builder b;
    quarnel_fixtures::m2_add_quad(b, {});
    const auto facts = facts_of(load(b));
    EXPECT_TRUE(facts.sequences.empty());
    EXPECT_EQ(facts.camera_count, 0u);
}

TEST(SequenceFacts, TheFileCountsItsCamerasAndGivesItsBoxInTheFilesAxes) {
    M2Builder b;
    quarnel_fixtures::m2_add_quad(b, {});
    b.cameras({quarnel_fixtures::M2CameraSpec{}, quarnel_fixtures::M2CameraSpec{}});
    b.bbox({-1, -2, 0}, {3, 4, 5}, 6);
    const auto facts = facts_of(load(b));
    EXPECT_EQ(facts.camera_count, 2u);
    EXPECT_EQ(facts.bounds_min, (std::array<float, 3>{-1, -2, 0}));
    EXPECT_EQ(facts.bounds_max, (std::array<float, 3>{3, 4, 5}));
}

TEST(SequenceFacts, TheStandIsSequenceZeroWhereverItStandsElseTheFirst) {
    struct Case {
        std::vector<M2SequenceSpec> sequences;
        std::optional<uint16_t> stand;
    };
    const Case cases[] = {
        {{sequence(4, 100, 1100, 0x20), sequence(0, 1100, 1600, 0x21)}, 0},
        {{sequence(5, 0, 400, 0x20), sequence(4, 400, 900, 0x20)}, 5},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        M2Builder b;
        quarnel_fixtures::m2_add_quad(b, {});
        b.sequences(c.sequences);
        EXPECT_EQ(facts_of(load(b)).stand_id(), c.stand) << c.sequences.size() << " sequences";
    }
}

TEST(SequenceFacts, BytesThatAreNoModelAreRefusedByTheLoader) {
    engine::World w;
    auto& server = w.insert_resource(engine::AssetServer());
    engine::init_asset<M2Model>(w);
    engine::LoadContext ctx(server.state(), "mpq://fixture/junk.m2");
    const std::vector<uint8_t> junk = {'M', 'D', '2', '1', 0, 1, 0, 0};
    EXPECT_FALSE(quarnel_assets::m2::load_m2_model(junk, ctx));
}

}  // namespace
}  // namespace quarnel_app::ui_models
