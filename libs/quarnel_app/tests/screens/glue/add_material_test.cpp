// The additive highlight's pipeline: only the first colour target's blend becomes additive with the
// destination alpha kept, and a pipeline without colour targets is left as it is. Its pixels are
// pinned in the interface image by tests/ui_gamma/highlight_test.cpp.
#include "quarnel_app/screens/glue/add_material.hpp"

#include <gtest/gtest.h>

#include "engine/render/gpu/pipeline.hpp"

namespace quarnel_app::glue::add_material {
namespace {

TEST(AddUiMaterialPipeline, ReplacesOnlyTheFirstTargetsBlend) {
    namespace gpu = engine::gpu;
    gpu::PipelineDesc d;
    d.fs.path = AddUiMaterial::fragment();
    d.targets = {gpu::ColorTarget{gpu::Format::RGBA8Srgb}, gpu::ColorTarget{gpu::Format::RGBA8}};
    AddUiMaterial::specialize(d);
    ASSERT_TRUE(d.targets[0].blend);
    EXPECT_EQ(d.targets[0].blend->color, (gpu::BlendComp{gpu::Factor::SrcAlpha, gpu::Factor::One, gpu::BlendOp::Add}));
    EXPECT_EQ(d.targets[0].blend->alpha, (gpu::BlendComp{gpu::Factor::Zero, gpu::Factor::One, gpu::BlendOp::Add}));
    EXPECT_FALSE(d.targets[1].blend);
    gpu::PipelineDesc bare;
    bare.fs.path = AddUiMaterial::fragment();
    AddUiMaterial::specialize(bare);
    EXPECT_TRUE(bare.targets.empty()) << "no colour target: nothing to change";
}

}  // namespace
}  // namespace quarnel_app::glue::add_material
