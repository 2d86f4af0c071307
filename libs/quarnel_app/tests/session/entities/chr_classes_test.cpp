// The class table's start-up load.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "tests/fixtures/installation/display_extras.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace session_entities_chr_classes_test_file {

namespace {

namespace ent = quarnel_app::entities;

// Each block builds its own world, so a table inserted by one case can't satisfy the check of
// another.
TEST(ChrClassesLoad, InsertsTheTableOrWarnsAndInsertsNothing) {
    {
        auto [path, bytes] = quarnel_fixtures::installation::chr_classes_file();
        auto chain = std::make_shared<quarnel_fixtures::MemoryChain>(std::vector<quarnel_fixtures::NamedBytes>{{path, bytes}});
        engine::World w;
        // The aliasing shared_ptr points at the chain inside the MemoryChain but shares ownership
        // of the whole fixture, so the bytes stay alive for as long as the assets resource keeps
        // its pointer.
        w.insert_resource(quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(chain, &chain->chain())));
        ent::chr_classes::load_chr_classes(w);
        const auto* table = w.res<ent::chr_classes::ChrClassTable>();
        ASSERT_TRUE(table);
        EXPECT_EQ(table->table.pet_name_token(9), "PET_DEMON");
        EXPECT_TRUE(table->table.has_relic_slot(3));
        EXPECT_EQ(table->table.spell_family(1), 4u);
    }
    {
        // Lines logged by earlier loads in this process would otherwise be counted below.
        engine::log::clear_recent();
        // The chain holds one unrelated file, so the assets resource is present and it is the read
        // of the table that fails.
        auto chain = std::make_shared<quarnel_fixtures::MemoryChain>(
            std::vector<quarnel_fixtures::NamedBytes>{{"x", quarnel_fixtures::text_bytes("x")}});
        engine::World w;
        w.insert_resource(quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(chain, &chain->chain())));
        ent::chr_classes::load_chr_classes(w);
        EXPECT_FALSE(w.res<ent::chr_classes::ChrClassTable>());
        size_t warned = 0;
        // Both texts must stand in the same line: each match adds 1, so a warning split over two
        // lines would count 0 and a repeated one 2.
        for (const auto& l : engine::log::recent())
            warned += l.find("chr_classes: ChrClasses.dbc failed to load") != std::string::npos &&
                      l.find("reading DBFilesClient\\ChrClasses.dbc") != std::string::npos;
        EXPECT_EQ(warned, 1u);
    }
    // Without game data: nothing, silently.
    engine::World w;
    // This world has no WorldAssets resource at all, unlike the failed read above.
    ent::chr_classes::load_chr_classes(w);
    EXPECT_FALSE(w.res<ent::chr_classes::ChrClassTable>());
}

}  // namespace
}  // namespace session_entities_chr_classes_test_file
