/*
 * Feeds hand-built chunk sequences to the WMO parser and checks the root or group that comes back.
 * The cases settle which chunk decides the kind of file, how partial entries and repeated chunks
 * are treated, and when a bad liquid grid is dropped quietly rather than failing the parse. The
 * chunk search is tested on its own, partly at compile time. The closing test damages one root and
 * one group file and checks that any liquid still returned has arrays matching its grid.
 */
#include "quarnel_wmo/wmo.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/chunk_writer.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::chunk;
using quarnel_fixtures::concat;
using quarnel_wmo::parse_wmo;

// The result must hold a value before this is called; if that value is a group, std::get throws.
// The reference points into r, so with a temporary result it must be used or copied within the
// same statement.
const quarnel_wmo::WmoRoot& root_of(const std::expected<quarnel_wmo::ParsedWmo, quarnel_wmo::Error>& r) {
    return std::get<quarnel_wmo::WmoRoot>(*r);
}
const quarnel_wmo::WmoGroup& group_of(const std::expected<quarnel_wmo::ParsedWmo, quarnel_wmo::Error>& r) {
    return std::get<quarnel_wmo::WmoGroup>(*r);
}

// Vertex i has depth i and height i / 2, so one index can check both arrays: vertex 3 has depth 3
// and height 1.5.
quarnel_fixtures::MliqSpec grid(uint32_t xv, uint32_t yv, uint32_t xt, uint32_t yt) {
    quarnel_fixtures::MliqSpec s{xv, yv, xt, yt, {1, 2, 3}, 4, {}, {}};
    for (uint32_t i = 0; i < xv * yv; ++i) s.vertices.push_back({uint8_t(i), float(i) * 0.5f});
    s.tiles.assign(size_t(xt) * yt, 0x0F);
    return s;
}

TEST(ParseWmo, KindIsDecidedByTheFirstMohdOrMogp) {
    auto root = parse_wmo(concat({chunk("MVER", ByteVec{17, 0, 0, 0}), chunk("MOHD", quarnel_fixtures::mohd_payload(3))}));
    ASSERT_TRUE(root);
    EXPECT_EQ(root_of(root).group_count, 3u);
    // MOGP comes first, so the valid MOHD after it must not turn the file into a root.
    auto group = parse_wmo(concat({quarnel_fixtures::mogp_chunk({}), chunk("MOHD", quarnel_fixtures::mohd_payload(3))}));
    ASSERT_TRUE(group);
    EXPECT_TRUE(std::holds_alternative<quarnel_wmo::WmoGroup>(*group));
    for (const auto& bytes : {ByteVec{}, ByteVec(7, 0), chunk("MVER", ByteVec{17, 0, 0, 0})}) {
        auto r = parse_wmo(bytes);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().to_string(), "not a WMO (no MOHD root or MOGP group chunk)");
    }
}

TEST(ParseWmo, ShortMohdIsTruncated) {
    auto r = parse_wmo(chunk("MOHD", ByteVec(4, 0)));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "truncated WMO chunk: MOHD");
    // Eight bytes are enough: the group count is the u32 at offset 4.
    ByteVec eight{0, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(root_of(parse_wmo(chunk("MOHD", eight))).group_count, 9u);
}

TEST(ParseWmo, TextureNamesAndSlots) {
    // Slots are keyed by byte offset in MOTX: A at 0, B at 3, C at 5. C has no closing zero, so it
    // gets slot 2 but no entry in the names, and a material pointing at offset 5 resolves to an
    // index past the list.
    auto r = parse_wmo(concat({chunk("MOHD", quarnel_fixtures::mohd_payload(1)), chunk("MOTX", ByteVec{'A', 0, 0, 'B', 0, 'C'}),
                               chunk("MOMT", quarnel_fixtures::momt_entry({.texture1 = 5}))}));
    ASSERT_TRUE(r);
    const auto& root = root_of(r);
    EXPECT_EQ(root.texture_names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(root.texture_slots, (std::unordered_map<uint32_t, uint32_t>{{0, 0}, {3, 1}, {5, 2}}));
    EXPECT_EQ(root.materials.at(0).get_texture1_index(root.texture_slots), 2u);  // past the names
    EXPECT_EQ(quarnel_wmo::Material{}.get_texture1_index({}), 0xFFFFFFFFu);
    auto latin = parse_wmo(concat({chunk("MOHD", quarnel_fixtures::mohd_payload(1)), chunk("MOTX", ByteVec{0xE9, 0})}));
    EXPECT_EQ(root_of(latin).texture_names.at(0), "\xC3\xA9");
}

TEST(ParseWmo, MaterialsAccumulateWholeEntries) {
    quarnel_fixtures::MomtSpec m{.flags = 0x15, .blend_mode = 2, .texture1 = 8, .ground_type = 6,
                         .emissive_bgra = {1, 2, 3, 4}, .diffuse_bgra = {10, 20, 30, 40}};
    auto entry = quarnel_fixtures::momt_entry(m);
    // The first MOMT holds one entry and 36 bytes of another, which are dropped; the second MOMT
    // adds to the list instead of replacing it, making two.
    auto r = parse_wmo(concat({chunk("MOHD", quarnel_fixtures::mohd_payload(1)), chunk("MOMT", concat({entry, ByteVec(36, 0)})),
                               chunk("MOMT", entry)}));
    ASSERT_TRUE(r);
    const auto& mats = root_of(r).materials;
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_EQ(mats[0].flags, 0x15u);
    EXPECT_EQ(mats[0].blend_mode, 2u);
    EXPECT_EQ(mats[0].texture1, 8u);
    EXPECT_EQ(mats[0].ground_type, 6u);
    // Blue, green, red, alpha in the file becomes red, green, blue, with alpha dropped.
    EXPECT_EQ(mats[0].emissive_color, (std::array<uint8_t, 3>{3, 2, 1}));
    EXPECT_EQ(mats[0].diffuse_color, (std::array<uint8_t, 3>{30, 20, 10}));
}

TEST(ParseWmo, GroupHeaderFieldsAndShortHeaders) {
    quarnel_fixtures::MogpSpec spec;
    spec.flags = 0x2008;
    spec.group_liquid = 3;
    // A 40-byte header still yields the flags, but group_liquid comes back as 15 instead of the 3
    // asked for. With 0x44 (68) bytes the 3 is read, and so is the sub-chunk after the header.
    spec.header_size = 40;
    auto short_group = group_of(parse_wmo(quarnel_fixtures::mogp_chunk(spec)));
    EXPECT_EQ(short_group.flags, 0x2008u);
    EXPECT_EQ(short_group.group_liquid, 15u);
    spec.header_size = 0x44;
    spec.subchunks = chunk("MOVT", quarnel_fixtures::vec3s({{1, 2, 3}}));
    auto full = group_of(parse_wmo(quarnel_fixtures::wmo_group_file(spec)));
    EXPECT_EQ(full.group_liquid, 3u);
    EXPECT_EQ(full.vertices, (std::vector<quarnel_wmo::Vec3>{{1, 2, 3}}));
}

TEST(ParseWmo, GroupListsKeepWholeEntriesAndClampToTheMogpEnd) {
    quarnel_fixtures::MogpSpec spec;
    // Five bytes of MOPY make two pairs and five of MOCV one colour, the odd byte being dropped.
    // The two MOVI chunks join into one index list. MOVT declares 1000 bytes, far past the MOGP
    // end, and is cut there.
    spec.subchunks = concat({chunk("MOPY", ByteVec{0x20, 1, 0x08, 2, 7}), chunk("MOVI", quarnel_fixtures::u16s({0, 1, 2})),
                             chunk("MOVI", quarnel_fixtures::u16s({3})), chunk("MONR", quarnel_fixtures::vec3s({{0, 0, 1}})),
                             chunk("MOTV", ByteVec(8, 0)), chunk("MOCV", ByteVec{1, 2, 3, 4, 5}),
                             chunk("MOBA", quarnel_fixtures::moba_entry(6, 3, 9)),
                             chunk("MOVT", concat({quarnel_fixtures::vec3s({{1, 1, 1}, {2, 2, 2}}), ByteVec{9}}), 1000)});
    auto g = group_of(parse_wmo(quarnel_fixtures::mogp_chunk(spec)));
    ASSERT_EQ(g.mopy.size(), 2u);
    EXPECT_EQ(g.mopy[1].flags, 0x08);
    EXPECT_EQ(g.mopy[1].material_id, 2);
    EXPECT_EQ(g.indices, (std::vector<uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(g.normals.size(), 1u);
    EXPECT_EQ(g.uvs.size(), 1u);
    EXPECT_EQ(g.colors, (std::vector<quarnel_wmo::Color>{{1, 2, 3, 4}}));
    ASSERT_EQ(g.batches.size(), 1u);
    EXPECT_EQ(g.batches[0].start_index, 6u);
    EXPECT_EQ(g.batches[0].index_count, 3);
    EXPECT_EQ(g.batches[0].material_id, 9);
    EXPECT_EQ(g.vertices.size(), 2u);  // 25 bytes left: two whole vertices
}

TEST(ParseWmo, LiquidGridChecks) {
    auto with = [](const ByteVec& mliq) {
        quarnel_fixtures::MogpSpec spec;
        spec.subchunks = chunk("MLIQ", mliq);
        return parse_wmo(quarnel_fixtures::mogp_chunk(spec));
    };
    auto full = quarnel_fixtures::mliq_payload(grid(9, 9, 8, 8));
    // 30 header bytes, 9 * 9 = 81 vertices of 8 bytes, and 8 * 8 tile bytes.
    ASSERT_EQ(full.size(), 30u + 648 + 64);
    auto ok = with(full);
    ASSERT_TRUE(ok);
    const auto& l = group_of(ok).liquid;
    ASSERT_TRUE(l);
    EXPECT_EQ(l->x_verts, 9u);
    EXPECT_EQ(l->corner, (quarnel_wmo::Vec3{1, 2, 3}));
    EXPECT_EQ(l->material, 4);
    EXPECT_EQ(l->heights.at(3), 1.5f);
    EXPECT_EQ(l->depths.at(3), 3);
    EXPECT_EQ(l->tile_flags.size(), 64u);

    // One missing tile byte loses the liquid, not the group.
    EXPECT_FALSE(group_of(with(ByteVec(full.begin(), full.end() - 1))).liquid);
    auto huge = quarnel_fixtures::mliq_payload(grid(1, 1, 1, 1));
    // The vertices alone would need 16,000,000 bytes against a payload of 39.
    huge[0] = 0xD0, huge[1] = 0x07;  // 2000 x 1000 vertices
    huge[4] = 0xE8, huge[5] = 0x03;
    EXPECT_FALSE(group_of(with(huge)).liquid);
    auto no_tiles = quarnel_fixtures::mliq_payload(grid(2, 2, 0, 0));
    EXPECT_FALSE(group_of(with(no_tiles)).liquid);
    // 15 bytes only drop the liquid, while the 20 bytes of the next case, still less than the
    // 30-byte header, fail the whole parse.
    EXPECT_FALSE(group_of(with(ByteVec(15, 0))).liquid);
    auto cut = with(ByteVec(full.begin(), full.begin() + 20));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().to_string(), "truncated WMO chunk: MLIQ");

    // A later bad grid drops an earlier good one.
    quarnel_fixtures::MogpSpec spec;
    spec.subchunks = concat({chunk("MLIQ", full), chunk("MLIQ", huge)});
    EXPECT_FALSE(group_of(parse_wmo(quarnel_fixtures::mogp_chunk(spec))).liquid);
}

// The chunk found views its block: a temporary owner of the bytes must not compile.
template <class T>
concept FindsIn = requires(T&& bytes) { quarnel_wmo::find_chunk(std::forward<T>(bytes), 0u); };
// For a temporary ByteVec the deleted overload is the better match, so the call is ill-formed; an
// lvalue or a span does not meet its constraint and reaches the usable one.
static_assert(FindsIn<ByteVec&> && FindsIn<quarnel_wmo::Bytes> && !FindsIn<ByteVec>);

TEST(FindChunk, ClampsToTheBytes) {
    // Declares 100 bytes but holds 10; the search returns what is there.
    auto bytes = chunk("MOGP", ByteVec(10, 7), 100);
    auto found = quarnel_wmo::find_chunk(bytes, quarnel_wmo::tag("MOGP"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 10u);
    EXPECT_FALSE(quarnel_wmo::find_chunk(bytes, quarnel_wmo::tag("MOHD")));
    EXPECT_EQ(quarnel_wmo::tag("MOGP"), 0x4D4F4750u);
}

TEST(WmoMutation, DamagedRootsAndGroupsNeverCrash) {
    auto root = concat({chunk("MVER", ByteVec{17, 0, 0, 0}), chunk("MOHD", quarnel_fixtures::mohd_payload(2)),
                        chunk("MOTX", ByteVec{'a', 0, 'b', 0}), chunk("MOMT", quarnel_fixtures::momt_entry({.texture1 = 2}))});
    quarnel_fixtures::MogpSpec spec;
    spec.flags = 0x2000;
    auto liquid = grid(3, 3, 2, 2);
    liquid.tiles = {0, 1, 0x0F, 0x84};
    spec.subchunks = concat({chunk("MOPY", ByteVec{4, 0, 2, 0}), chunk("MOVI", quarnel_fixtures::u16s({0, 1, 2, 2, 1, 3})),
                             chunk("MOVT", quarnel_fixtures::vec3s({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}})),
                             chunk("MOCV", ByteVec(16, 9)), chunk("MOBA", quarnel_fixtures::moba_entry(0, 6, 0)),
                             chunk("MLIQ", quarnel_fixtures::mliq_payload(liquid))});
    auto group = quarnel_fixtures::wmo_group_file(spec);
    for (const auto& file : {root, group}) {
        size_t ok = 0;
        for (const auto& m : quarnel_fixtures::mutations(file, 0x3770)) {
            quarnel_fixtures::AllocationBudget budget(m.size());
            auto r = parse_wmo(m);
            // An error is a fair outcome for damaged input; the final count makes sure that some
            // inputs parsed.
            if (!r) continue;
            ++ok;
            if (auto* g = std::get_if<quarnel_wmo::WmoGroup>(&*r); g && g->liquid) {
                const auto& l = *g->liquid;
                // Multiplied in 64 bits, so that large damaged counts cannot wrap round to a
                // matching size.
                EXPECT_EQ(l.heights.size(), uint64_t(l.x_verts) * l.y_verts);
                EXPECT_EQ(l.tile_flags.size(), uint64_t(l.x_tiles) * l.y_tiles);
            }
        }
        EXPECT_GT(ok, 0u);
    }
}

}  // namespace
