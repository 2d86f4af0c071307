/*
 * Loads whole models by path from an in-memory file chain and checks which files are opened and
 * what is reported when one can't be used. load_wmo reads the root, derives a numbered path for
 * each group and joins the groups' submeshes in order. A missing group is skipped, but a missing
 * or damaged root is an error that names the path. load_object_model picks the WMO or the M2
 * reader by the path's ending, and the M2 loaders also accept the older .mdx ending.
 */
#include "quarnel_formats/models/wmo/load.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/models/loading.hpp"
#include "tests/fixtures/chunk_writer.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::chunk;
using quarnel_fixtures::concat;

// The chunk found views the bytes: a temporary owner of them must not compile.
template <class T>
concept FindsWmoChunkIn = requires(T&& bytes) { quarnel_formats::models::wmo::find_wmo_chunk(std::forward<T>(bytes), 0u); };
static_assert(FindsWmoChunkIn<const ByteVec&> && FindsWmoChunkIn<std::span<const uint8_t>> && !FindsWmoChunkIn<ByteVec>);
using namespace quarnel_formats::models;

// A group with one triangle in one batch; `x` marks its first vertex.
ByteVec one_batch_group(float x) {
    // The batch's first index is 0, so x comes back as positions[0][0] of the submesh and shows
    // which group file it was read from.
    quarnel_fixtures::MogpSpec spec;
    spec.subchunks = concat({chunk("MOVT", quarnel_fixtures::vec3s({{x, 0, 0}, {1, 0, 0}, {0, 1, 0}})),
                             chunk("MOVI", quarnel_fixtures::u16s({0, 1, 2})), chunk("MOBA", quarnel_fixtures::moba_entry(0, 3, 0))});
    return quarnel_fixtures::wmo_group_file(spec);
}

TEST(LoadWmo, ConcatenatesTheGroupsAndSkipsMissingFiles) {
    auto huge = quarnel_fixtures::wmo_root_file(1);
    // Offset 24 is past a 12-byte MVER chunk, the 8-byte MOHD header and one 32-bit field, which
    // is where the group count sits.
    for (int i = 0; i < 4; ++i) huge[24 + i] = 0xFF;  // MOHD claims 2^32 - 1 groups
    quarnel_fixtures::MemoryChain chain({{"world\\wmo\\castle.wmo", quarnel_fixtures::wmo_root_file(3)},
                                 {"world\\wmo\\castle_000.wmo", one_batch_group(10)},
                                 {"world\\wmo\\castle_002.wmo", one_batch_group(12)},
                                 {"world\\wmo\\empty.wmo", quarnel_fixtures::wmo_root_file(0)},
                                 {"world\\wmo\\huge.wmo", huge},
                                 {"world\\wmo\\huge_000.wmo", one_batch_group(1)},
                                 {"world\\wmo\\bare", quarnel_fixtures::wmo_root_file(1)},
                                 {"world\\wmo\\bare_000.wmo", one_batch_group(5)},
                                 {"world\\wmo\\broken.wmo", chunk("MOHD", ByteVec(2, 0))}});
    // The chain's names are lower case and the request is not, so the path must be normalised
    // before the lookup. The root declares three groups and _001 is absent: the load goes on past
    // the gap and returns the groups marked 10 and 12 in that order.
    auto subs = wmo::load_wmo(chain.chain(), "World\\WMO\\Castle.WMO");
    ASSERT_TRUE(subs) << subs.error().to_string();
    ASSERT_EQ(subs->size(), 2u);
    EXPECT_EQ((*subs)[0].positions[0][0], 10.0f);
    EXPECT_EQ((*subs)[1].positions[0][0], 12.0f);
    EXPECT_TRUE(wmo::load_wmo(chain.chain(), "world\\wmo\\empty.wmo")->empty());
    // Only group 0 exists, and the load must finish with it alone. A reader that took the count at
    // its word would try 2^32 - 1 names or reserve space for them.
    EXPECT_EQ(wmo::load_wmo(chain.chain(), "world\\wmo\\huge.wmo")->size(), 1u);
    EXPECT_EQ(wmo::load_wmo(chain.chain(), "world\\wmo\\bare")->size(), 1u);
    auto missing = wmo::load_wmo(chain.chain(), "World\\Nothing.wmo");
    ASSERT_FALSE(missing);
    // The message carries the lower-case path, as looked up, and not the spelling of the request.
    EXPECT_EQ(missing.error().message(), "reading WMO world\\nothing.wmo");
    auto broken = wmo::load_wmo(chain.chain(), "world\\wmo\\broken.wmo");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().to_string(), "parsing WMO world\\wmo\\broken.wmo: parsing WMO root: truncated WMO chunk: MOHD");
}

TEST(LoadWmo, GroupPathsAndChunkLookup) {
    EXPECT_EQ(wmo::wmo_group_path("a\\b.wmo", 0), "a\\b_000.wmo");
    EXPECT_EQ(wmo::wmo_group_path("a\\b.wmo", 12), "a\\b_012.wmo");
    // Three digits are a minimum width and not a limit: 1234 keeps all four digits, so large group
    // numbers don't collide.
    EXPECT_EQ(wmo::wmo_group_path("a\\b.wmo", 1234), "a\\b_1234.wmo");
    // A path without the .wmo ending has nothing to strip, and the number and ending are simply
    // appended.
    EXPECT_EQ(wmo::wmo_group_path("a\\b", 1), "a\\b_001.wmo");
    // The chunk's header claims 100 bytes but 10 follow. The view found is cut to those 10, so it
    // can't reach past the buffer.
    auto bytes = chunk("MOHD", ByteVec(10, 1), 100);
    auto found = wmo::find_wmo_chunk(bytes, 0x4D4F4844);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 10u);
    EXPECT_FALSE(wmo::find_wmo_chunk(bytes, 0x4D4F4750));
}

TEST(LoadObjectModel, WmoOrM2ByTheEnding) {
    quarnel_fixtures::MemoryChain chain({{"world\\wmo\\castle.wmo", quarnel_fixtures::wmo_root_file(1)},
                                 {"world\\wmo\\castle_000.wmo", one_batch_group(3)},
                                 {"world\\wmo\\castle.wmox", quarnel_fixtures::m2_sample_model()},
                                 {"creature\\bear.m2", quarnel_fixtures::m2_sample_model()}});
    auto wmo = load_object_model(chain.chain(), "World\\Wmo\\Castle.WMO");
    ASSERT_TRUE(wmo) << wmo.error().to_string();
    ASSERT_EQ(wmo->size(), 1u);
    // The group declares no trans or int batches, so its batch falls in class 2. M2 submeshes
    // carry 0xFF instead, which is none of the classes 0 to 2.
    EXPECT_EQ((*wmo)[0].wmo_batch_class, 2);
    auto m2 = load_object_model(chain.chain(), "World\\Wmo\\Castle.wmox");
    ASSERT_TRUE(m2) << m2.error().to_string();
    EXPECT_FALSE(m2->empty());
    EXPECT_EQ((*m2)[0].wmo_batch_class, 0xFF);
    // The chain holds only bear.m2, so this succeeds only if .MDX is lowered and turned into .m2
    // before the read. The error for the absent wolf shows the converted name too.
    auto bear = load_m2_mesh(chain.chain(), "Creature\\Bear.MDX");
    ASSERT_TRUE(bear) << bear.error().to_string();
    EXPECT_EQ(bear->size(), m2->size());
    auto missing = load_m2_mesh(chain.chain(), "Creature\\Wolf.mdx");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading M2 creature\\wolf.m2");
    auto spins = load_m2_bone_spins(chain.chain(), "CREATURE\\Bear.mdx");
    ASSERT_TRUE(spins) << spins.error().to_string();
    auto no_spins = load_m2_bone_spins(chain.chain(), "Creature\\Wolf.mdx");
    ASSERT_FALSE(no_spins);
    EXPECT_EQ(no_spins.error().message(), "reading M2 creature\\wolf.m2");
    // The file exists but ends two bytes after its magic, so the failure is reported as parsing
    // and not as reading.
    quarnel_fixtures::MemoryChain broken({{"bad.m2", ByteVec{'M', 'D', '2', '0', 0, 1}}});
    auto bad = load_object_model(broken.chain(), "Bad.m2");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "parsing M2 bad.m2");
}

}  // namespace
