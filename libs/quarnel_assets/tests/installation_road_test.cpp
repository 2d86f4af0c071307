// The generated installation read as any installation: its map index, terrain tiles with their
// array sub-assets, textures and models load through the "mpq" source into engine assets.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "quarnel_assets/wdt.hpp"
#include "quarnel_formats/chain.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

using namespace quarnel_assets;
namespace inst = quarnel_fixtures::installation;

// One generated folder on disk serves the whole suite, while each test gets its own world and
// asset server, so an asset loaded in one test is never found already loaded in another.
class InstallationRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("quarnel-road-" + std::to_string(::getpid())));
        ASSERT_TRUE(inst::write_installation(*folder_));
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*folder_);
        delete folder_;
    }
    void SetUp() override {
        // These two hold state outside the world, so a new world alone would not clear it;
        // TearDown resets them again for whatever test runs next in the process.
        gpu_blp::reset_for_tests();
        tex_filter::reset_for_tests();
        // Has to follow the reset and precede the first texture load: the tests below expect
        // block-compressed BC1 and BC3 images.
        gpu_blp::publish_bc_support(true);
        auto reader = MpqAssetReader::open(*folder_);
        ASSERT_TRUE(reader) << reader.error().to_string();
        // The reader is local and ends with SetUp. What lives on is its chain, which the source's
        // factory captures by value to build further readers over the same archives.
        auto chain = reader->chain();
        server_ = &world_.insert_resource(engine::AssetServer());
        // A tile or model load also produces sub-assets, so their types are registered along with
        // those the tests request directly; loaded() and image() read the store of their type from
        // this world.
        engine::init_asset<adt::AdtTile>(world_);
        engine::init_asset<wdt::WdtIndex>(world_);
        engine::init_asset<m2::M2Model>(world_);
        engine::init_asset<engine::AnimationClip>(world_);
        engine::init_asset<engine::AnimationGraph>(world_);
        engine::init_asset<engine::SkinnedMeshInverseBindposes>(world_);
        engine::init_asset<engine::Image>(world_);
        server_->register_source("mpq", [chain] { return std::make_unique<MpqAssetReader>(chain); });
        server_->register_loader(blp::BlpImageLoader{});
        server_->register_loader(adt::AdtLoader{});
        server_->register_loader(wdt::WdtIndexLoader{});
        server_->register_loader(m2::M2ModelLoader{});
    }
    void TearDown() override {
        gpu_blp::reset_for_tests();
        tex_filter::reset_for_tests();
    }
    // Drives a requested load to its end: wait_idle lets the pending work finish, then apply
    // brings the results into the world, where the store can find them. A failed load is reported
    // with its error text but does not stop the test here, so callers check the pointer before
    // using it.
    template <class A>
    const A* loaded(const engine::Handle<A>& h) {
        server_->wait_idle();
        server_->apply(world_);
        EXPECT_EQ(server_->load_state(h), engine::LoadState::Loaded) << server_->load_error(h.id().untyped()).value_or("");
        return world_.res<engine::Assets<A>>()->get(h);
    }
    // Neither waits nor applies, so the image must already have arrived through an earlier
    // loaded() call, as a tile's arrays do.
    const engine::Image* image(const engine::Handle<engine::Image>& h) { return world_.res<engine::Assets<engine::Image>>()->get(h); }

    static std::filesystem::path* folder_;
    engine::World world_;
    // Points at the resource inside world_, which owns the server.
    engine::AssetServer* server_ = nullptr;
};
std::filesystem::path* InstallationRoad::folder_ = nullptr;

TEST_F(InstallationRoad, MapIndexAndTiles) {
    const auto* index = loaded(server_->load<wdt::WdtIndex>("mpq://" + archive_path(inst::wdt_path())));
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->file.has_tile(inst::kFirstTile, inst::kFirstTile));
    EXPECT_TRUE(index->file.has_tile(inst::kFirstTile + 1, inst::kFirstTile + 1));

    const auto h = server_->load<adt::AdtTile>("mpq://" + archive_path(inst::adt_path(inst::kFirstTile, inst::kFirstTile)));
    const auto* tile = loaded(h);
    ASSERT_NE(tile, nullptr);
    // A full tile is 16 × 16 chunks. Shading has one entry per chunk at the same index, which the
    // pairing further down relies on.
    EXPECT_EQ(tile->chunks.size(), 256u);
    EXPECT_EQ(tile->shading.size(), 256u);
    EXPECT_EQ(tile->wmos.size(), 1u);
    const auto* layers = image(tile->layer_array);
    ASSERT_NE(layers, nullptr);
    // Four "_s" DXT5 ground textures of 256 × 256: block-packed, placeholder plus four layers.
    EXPECT_EQ(layers->desc.fmt, engine::gpu::Format::BC3);
    EXPECT_EQ(layers->desc.layers, 5u);
    ASSERT_NE(image(tile->alpha_array), nullptr);
    ASSERT_NE(image(tile->shadow_array), nullptr);
    EXPECT_GT(image(tile->shadow_array)->desc.layers, 100u);
    // A sub-asset can also be reached by its parent's path plus "#" and its label; this must give
    // the very handle the tile holds, not a second asset.
    EXPECT_EQ(server_->get_handle<engine::Image>(server_->path_of(h.id().untyped()).value() + "#layer_array").id(),
              tile->layer_array.id());

    std::vector<adt::ShadedChunk> chunks;
    // Each entry points into the tile's own chunk list, so the tile has to stay in place until the
    // mesh is built.
    for (size_t i = 0; i < 16; ++i) chunks.push_back({&tile->chunks[i], tile->shading[i]});
    auto mesh = adt::chunks_to_mesh(chunks);
    ASSERT_TRUE(mesh);
    // A chunk has 9 × 9 outer and 8 × 8 inner vertices, 81 + 64 = 145. Sixteen chunks give 2320,
    // so vertices on shared edges are not merged.
    EXPECT_EQ(mesh->vertex_count(), 16u * 145);
}

TEST_F(InstallationRoad, TexturesAndModels) {
    const auto* art = loaded(server_->load<engine::Image>("mpq://" + archive_path(inst::ground_textures()[0])));
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->desc.fmt, engine::gpu::Format::BC1);
    const auto crate = server_->load<m2::M2Model>(m2_url(inst::kCrateModel));
    const auto* model = loaded(crate);
    ASSERT_NE(model, nullptr);
    ASSERT_FALSE(model->submeshes.empty());
    // loaded() only checks the model's own state. A second round lets the textures it requested
    // arrive before the check that includes dependencies.
    server_->wait_idle();
    server_->apply(world_);
    EXPECT_TRUE(server_->is_loaded_with_dependencies(crate));
    const auto* tex = image(*model->submeshes[0].texture);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->desc.fmt, engine::gpu::Format::RGBA8);  // a raw BGRA texture

    // The tree sways on its global sequence; the torch carries an emitter.
    const auto* tree = loaded(server_->load<m2::M2Model>(m2_url(inst::kTreeModel)));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->joints.size(), 2u);
    EXPECT_TRUE(tree->animations);
    const auto* torch = loaded(server_->load<m2::M2Model>(m2_url(inst::kTorchModel)));
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->emitters.size(), 1u);
}

}  // namespace
