// The world assets resource: lookup paths, the loose addon walk, interface images chosen and decoded
// by content with their failure caching, world textures, clutter material keys, the spatial cache.
#include "quarnel_assets/world_assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/log.hpp"
#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_assets/world_assets/images.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/tga_writer.hpp"

namespace {

using quarnel_fixtures::log_lines_with;

namespace fs = std::filesystem;
namespace wa = quarnel_assets::world_assets;
using quarnel_assets::WorldAssets;
using quarnel_fixtures::MemoryChain;

// A scratch directory that lives as long as the object. The random number in its name keeps
// simultaneous test runs apart, and the destructor deletes the whole tree, so paths returned by
// file() are valid only while the object lives.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("world_assets_" + std::to_string(std::random_device{}()));
        fs::create_directories(path);
    }
    // The error_code overload is used because an exception leaving a destructor would end the
    // program. remove_all deletes symbolic links themselves and does not follow them, so a link to
    // another TempDir leaves that directory's contents alone.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Writes a file below the directory, making its parent folders first because ofstream does not
    // create them. The stream is a temporary, so it is flushed and closed before the path is
    // returned. The one-byte default serves tests that only ask whether a file exists.
    fs::path file(const fs::path& rel, std::vector<uint8_t> bytes = {1}) const {
        fs::create_directories((path / rel).parent_path());
        std::ofstream(path / rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path / rel;
    }
};

// An uncompressed-size pixel buffer of w * h * 4 bytes, with the same value in all four channels.
// The descriptor's 8 declares eight alpha bits, which a 32-bit TGA needs for its fourth channel to
// count as alpha.
std::vector<uint8_t> tga(uint16_t w, uint16_t h, uint8_t value = 200) {
    quarnel_fixtures::TgaWriter t;
    t.width = w;
    t.height = h;
    t.bits_per_pixel = 32;
    t.descriptor = 8;
    t.pixels.assign(size_t(w) * h * 4, value);
    return t.bytes();
}
// The counterpart to tga(). Tests give the two formats different sizes, so the decoded width and
// height tell which file was really read.
std::vector<uint8_t> blp(uint32_t w, uint32_t h) { return quarnel_fixtures::BlpWriter::raw_bgra(w, h, false).bytes(); }

// The key decides which cache entry a path shares, and the candidates decide which files are tried
// and in what order, so spellings with one key can still prefer different files.
TEST(WorldAssetPaths, NormalisedKeysAndCandidates) {
    EXPECT_EQ(wa::normalize_path("Interface/AddOns/X/Y.tga"), "interface\\addons\\x\\y.tga");
    EXPECT_EQ(wa::normalize_path(""), "");
    struct Case {
        const char* path;
        const char* key;
        std::array<std::string, 2> candidates;
    };
    // Only .blp and .tga count as extensions. A path that names one tries it first and the other
    // second; without one, .blp goes first. So "a\b.jpeg" keeps its ending and gets .blp or .tga
    // appended, ".tga" leaves an empty key, and "abc", shorter than a four-character extension,
    // must pass through whole.
    const Case cases[] = {
        {"Interface\\Icons\\Foo.blp", "interface\\icons\\foo", {"interface\\icons\\foo.blp", "interface\\icons\\foo.tga"}},
        {"interface/icons/foo.TGA", "interface\\icons\\foo", {"interface\\icons\\foo.tga", "interface\\icons\\foo.blp"}},
        {"INTERFACE\\ICONS\\FOO", "interface\\icons\\foo", {"interface\\icons\\foo.blp", "interface\\icons\\foo.tga"}},
        {"a\\b.jpeg", "a\\b.jpeg", {"a\\b.jpeg.blp", "a\\b.jpeg.tga"}},
        {".tga", "", {".tga", ".blp"}},
        {"abc", "abc", {"abc.blp", "abc.tga"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wa::sprite_key(c.path), c.key) << c.path;
        EXPECT_EQ(wa::sprite_candidates(c.path), c.candidates) << c.path;
    }
}

// Runs two tables against one tree: first with a single spelling of the names, then after adding
// files that differ only in case. This needs a case-sensitive file system, since elsewhere the
// later files would overwrite the earlier ones.
TEST(LooseAddonFile, WalksCaseInsensitivelyAndNeverLeavesTheRoot) {
    TempDir root, outside;
    const auto bar = root.file("Foo/Bar.TGA");
    root.file("MyAddon/Art/Icon.BLP");
    root.file("MyAddon/.libs/.hidden.lua");
    root.file("MyAddon/.libs/plain.lua");
    root.file("MyAddon/.hidden.lua");
    // A folder with a file's name, so that a match by name alone is not enough: the result has to
    // be a file.
    fs::create_directories(root.path / "Folder.tga");
    outside.file("secret.tga");
    // Two ways out of the root: a link to a file and a link to a folder. Both targets exist, so a
    // walk that followed links would find secret.tga and the nullopt rows would fail.
    fs::create_symlink(outside.path / "secret.tga", root.path / "Foo" / "link.tga");
    fs::create_symlink(outside.path, root.path / "Out");
    struct Case {
        const char* path;
        std::optional<fs::path> expect;
    };
    // Found paths come back in the spelling on disk, not the one asked for. The refused rows cover
    // an empty remainder, empty pieces in the middle and at the end, "." and "..", a folder as the
    // last piece, a prefix cut short, a foreign prefix, and both links.
    const Case cases[] = {
        {"interface\\addons\\foo\\bar.tga", bar},
        {"interface\\addons\\myaddon\\art\\icon.blp", root.path / "MyAddon/Art/Icon.BLP"},
        {"interface\\addons\\", std::nullopt},
        {"interface\\addons\\a\\\\b", std::nullopt},
        {"interface\\addons\\foo\\", std::nullopt},
        {"interface\\addons\\..\\x", std::nullopt},
        {"interface\\addons\\myaddon\\.\\art\\icon.blp", std::nullopt},
        // A piece that begins with a dot is never looked for, wherever it stands.
        {"interface\\addons\\myaddon\\.libs\\.hidden.lua", std::nullopt},
        {"interface\\addons\\myaddon\\.libs\\plain.lua", std::nullopt},
        {"interface\\addons\\myaddon\\.hidden.lua", std::nullopt},
        {"interface\\addons\\folder.tga", std::nullopt},
        {"interface\\addon", std::nullopt},
        {"world\\foo\\bar.tga", std::nullopt},
        {"interface\\addons\\foo\\link.tga", std::nullopt},
        {"interface\\addons\\out\\secret.tga", std::nullopt},
    };
    // Must run before Foo/bar.tga is added below: here Bar.TGA is the only match for foo\bar.tga,
    // while afterwards the same lookup has to give the other file.
    for (const auto& c : cases) EXPECT_EQ(wa::loose_addon_file(root.path, c.path), c.expect) << c.path;
    // An exact join wins over a case-insensitive match; of names differing only in case, without an
    // exact one, the one the folder lists first (a dozen of them, so that no other rule happens to
    // give the same answer).
    root.file("Foo/bar.tga");
    for (const char* name : {"Icon.tga", "ICON.tga", "icon.TGA", "iCon.tga", "icOn.tga", "icoN.tga", "icon.Tga",
                             "icon.tGa", "icon.tgA", "ICON.TGA", "IcOn.TgA", "iCoN.tGa"})
        root.file(fs::path("Twin") / name);
    // Directory order is unspecified, so the expected file is taken from a listing of the same
    // folder rather than written down. It holds because nothing is added to Twin between this
    // listing and the lookup.
    std::optional<fs::path> listed_first;
    for (const auto& entry : fs::directory_iterator(root.path / "Twin"))
        if (!listed_first) listed_first = entry.path();
    // In the first row "foo" has no exact match and falls back to Foo, yet inside it the exact
    // bar.tga still beats Bar.TGA, so exactness has to be judged piece by piece. None of the
    // twelve Twin names is exactly icon.tga, which leaves the third row to the listing order; the
    // fourth names one of them exactly.
    const Case exact[] = {
        {"interface\\addons\\foo\\bar.tga", root.path / "Foo/bar.tga"},
        {"Interface\\AddOns\\Foo\\Bar.TGA", bar},  // written as on disk, the prefix in any case
        {"interface\\addons\\twin\\icon.tga", listed_first},
        {"Interface\\AddOns\\Twin\\Icon.tga", root.path / "Twin/Icon.tga"},
    };
    for (const auto& c : exact) EXPECT_EQ(wa::loose_addon_file(root.path, c.path), c.expect) << c.path;
}

// The two copies of x.txt hold different bytes, so the result shows which one was read: {1, 2}
// from the archive, not the loose {9}. only.txt exists loose alone and is found despite its case;
// without a root there is no fallback and the same file is absent.
TEST(ReadChainOrLoose, ArchiveFirstThenTheAddonFolder) {
    TempDir root;
    root.file("A/x.txt", {9});
    root.file("A/only.txt", {7});
    MemoryChain mc({{"Interface\\AddOns\\A\\x.txt", {1, 2}}});
    EXPECT_EQ(wa::read_chain_or_loose(&mc.chain(), root.path, "Interface\\AddOns\\A\\x.txt"), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(wa::read_chain_or_loose(&mc.chain(), root.path, "Interface/AddOns/A/ONLY.txt"), (std::vector<uint8_t>{7}));
    EXPECT_EQ(wa::read_chain_or_loose(&mc.chain(), std::nullopt, "Interface/AddOns/A/only.txt"), std::nullopt);
}

// The extension only helps to find a file; its bytes choose the decoder. Sizes differ between the
// entries so that each successful decode can be traced to its source.
TEST(InterfaceImages, DecoderChosenByContentWithLooseFallback) {
    TempDir root;
    root.file("Addon/broken.blp", tga(2, 2));
    // The first two entries carry the other format's extension. The third starts like a BLP file
    // but ends after eight bytes, so it is found and then fails to decode. The fourth is no image
    // at all and hides a usable loose file of the same name.
    MemoryChain mc({{"interface\\icons\\tga_as.blp", tga(4, 2)},
                    {"interface\\icons\\real.tga", blp(8, 4)},
                    {"interface\\icons\\old.blp", {'B', 'L', 'P', '1', 0, 0, 0, 0}},
                    {"interface\\addons\\addon\\broken.blp", {1, 2, 3}}});
    const auto* chain = &mc.chain();
    auto a = wa::decode_sprite(chain, std::nullopt, "Interface\\Icons\\tga_as.blp");
    ASSERT_TRUE(a);
    EXPECT_EQ(std::pair(a->width, a->height), std::pair(4u, 2u));
    auto b = wa::decode_sprite(chain, std::nullopt, "interface\\icons\\real.tga");
    ASSERT_TRUE(b);
    EXPECT_EQ(std::pair(b->width, b->height), std::pair(8u, 4u));
    // Empties the recent lines so the count below covers this decode alone. The later count needs
    // no second clearing, because it looks for a different message.
    engine::log::clear_recent();
    EXPECT_FALSE(wa::decode_sprite(chain, std::nullopt, "interface\\icons\\old.blp"));
    EXPECT_EQ(log_lines_with("quarnel_assets::world_assets: texture miss: 'interface\\icons\\old.blp' RESOLVES but will not decode (interface\\icons\\old.blp)"), 1u);
    // The archive copy resolves but its three bytes do not decode, so the loose copy gets its
    // turn. A width of 2 identifies that copy, itself a TGA named .blp.
    auto c = wa::decode_sprite(chain, root.path, "Interface\\AddOns\\Addon\\broken.blp");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width, 2u);
    EXPECT_FALSE(wa::decode_sprite(chain, std::nullopt, "interface\\nothing.tga"));
    EXPECT_EQ(log_lines_with("quarnel_assets::world_assets: texture miss: 'interface\\nothing.tga' does not resolve in the patch chain (tried "
                            "interface\\nothing.tga, interface\\nothing.blp)"),
              1u);
    // Without an extension the .blp candidate is tried first, which finds tga_as.blp, and its TGA
    // content gives 4 by 2.
    EXPECT_EQ(wa::sprite_dimensions(chain, std::nullopt, "interface\\icons\\tga_as"), std::pair(4u, 2u));
}

// The steps build on one another: the counts and contains() checks rely on which keys earlier
// calls have put into the same WorldAssets.
TEST(InterfaceImages, CachesHandlesAndFailuresPerKey) {
    MemoryChain mc({{"interface\\icons\\foo.blp", blp(4, 4)}});
    WorldAssets assets(mc.shared());
    wa::Images images;
    auto s1 = assets.sprite_texture("Interface\\Icons\\Foo.blp", images);
    auto s2 = assets.sprite_texture("interface/icons/foo.TGA", images);
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(s1->id(), s2->id());
    EXPECT_EQ(images.get(*s1)->desc.fmt, engine::gpu::Format::RGBA8Srgb);
    auto emblem = assets.emblem_mask_texture("interface\\icons\\foo", images);
    ASSERT_TRUE(emblem);
    // The emblem comes from the same path but is a different image, so it needs its own entry.
    // Together with the one shared by s1 and s2 that makes two.
    EXPECT_NE(emblem->id(), s1->id());
    EXPECT_EQ(assets.sprites.size(), 2u);
    EXPECT_EQ(images.get(*emblem)->data[0], 255);
    // Tiled is the same entry as wrapped on both axes, while changing one axis gives another
    // handle. If the wrap flags were left out of the key, the second caller would get the first
    // one's sampler.
    auto tiled = assets.sprite_texture_tiled("interface\\icons\\foo", images);
    EXPECT_EQ(tiled->id(), assets.sprite_texture_wrapped("interface\\icons\\foo", true, true, images)->id());
    EXPECT_NE(tiled->id(), assets.sprite_texture_wrapped("interface\\icons\\foo", true, false, images)->id());
    EXPECT_EQ(images.get(*assets.mask_texture("interface\\icons\\foo", images))->desc.fmt, engine::gpu::Format::RGBA8);

    // The second request is answered from the remembered failure, so the miss is logged once
    // rather than twice.
    engine::log::clear_recent();
    EXPECT_FALSE(assets.sprite_texture("interface\\icons\\missing", images));
    EXPECT_FALSE(assets.sprite_texture("interface\\icons\\missing", images));
    EXPECT_EQ(log_lines_with("texture miss: 'interface\\icons\\missing'"), 1u);

    // A new root drops cached failures only; the same root twice changes nothing.
    TempDir root;
    // The new root may hold what was missing, so the failure is forgotten while the loaded foo
    // stays. This root is empty, so the next request fails and is remembered again; setting the
    // same root once more must leave that entry in place.
    assets.set_loose_addon_root(root.path);
    EXPECT_FALSE(assets.sprites.contains("interface\\icons\\missing"));
    EXPECT_TRUE(assets.sprites.contains("interface\\icons\\foo"));
    EXPECT_FALSE(assets.sprite_texture("interface\\icons\\missing", images));
    assets.set_loose_addon_root(root.path);
    EXPECT_TRUE(assets.sprites.contains("interface\\icons\\missing"));

    // Counts how often the pixels are really generated. Both calls below use one key, so the
    // second must return the stored handle without running the generator.
    int calls = 0;
    auto gen = [&] {
        ++calls;
        return wa::DecodedImage{1, 256, std::vector<uint8_t>(1024, 9)};
    };
    EXPECT_EQ(assets.generated_sprite("colorselect/value-ramp", gen, images).id(),
              assets.generated_sprite("colorselect/value-ramp", gen, images).id());
    EXPECT_EQ(calls, 1);

    // Two caches are at work: the decoded source is kept once per path, and a result is made for
    // each target size. Sizes 8 by 2 and 16 by 4 therefore leave one source and run the callback
    // twice.
    int resamples = 0;
    auto resample = [&](const std::vector<uint8_t>&, uint32_t, uint32_t, uint32_t w, uint32_t h) {
        ++resamples;
        return std::vector<uint8_t>(size_t(w) * h * 4, 1);
    };
    auto r1 = assets.resampled_sprite("interface\\icons\\foo", 8, 2, resample, images);
    auto r2 = assets.resampled_sprite("interface\\icons\\foo", 16, 4, resample, images);
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(images.get(*r2)->desc.w, 16u);
    EXPECT_EQ(assets.resample_sources.size(), 1u);
    EXPECT_EQ(resamples, 2);
    // A source that does not load never reaches the callback, so the count stays at 2 for both
    // sizes.
    EXPECT_FALSE(assets.resampled_sprite("nope", 8, 8, resample, images));
    EXPECT_FALSE(assets.resampled_sprite("nope", 4, 4, resample, images));
    EXPECT_EQ(resamples, 2);
}

// Pixels outside the disc lose their alpha, those well inside keep it, and the edge is softened: a
// single pixel goes from 255 to 128.
TEST(InterfaceImages, PortraitDisc) {
    std::vector<uint8_t> one{1, 2, 3, 255};
    wa::images::cut_to_disc(1, 1, one);
    EXPECT_EQ(one[3], 128);
    // A wide image shows that the radius comes from the shorter side: 32 / 2 = 16. The pixel at x
    // = 5 is 27 from the centre and is cut, although a radius of 32 would keep it; the one at x =
    // 20 is 12 away and stays.
    std::vector<uint8_t> px(64 * 32 * 4, 255);
    wa::images::cut_to_disc(64, 32, px);
    auto alpha = [&](int x, int y) { return px[(size_t(y) * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(32, 16), 255);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(5, 16), 0);     // outside the radius of 16 around (32, 16)
    EXPECT_EQ(alpha(20, 16), 255);
    EXPECT_EQ(px[0], 255);          // colour untouched
    // A 2 by 2 image needs 16 bytes. With 7 the buffer is left as it was, rather than being
    // written past its end.
    std::vector<uint8_t> wrong(7, 200);
    wa::images::cut_to_disc(2, 2, wrong);
    EXPECT_EQ(wrong, std::vector<uint8_t>(7, 200));
}

// The cache key is the normalised path plus both wrap flags, so the spellings of a and b meet in
// one handle while c, clamped horizontally, gets its own.
TEST(WorldTextures, OneHandlePerPathAndWrapAndFailuresNotCached) {
    MemoryChain mc({{"world\\tex\\a.blp", blp(8, 8)}});
    WorldAssets assets(mc.shared());
    wa::Images images;
    auto a = assets.texture("World/Tex/A.blp", true, true, images);
    auto b = assets.texture("world\\tex\\a.blp", true, true, images);
    auto c = assets.texture("world\\tex\\a.blp", false, true, images);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->id(), b->id());
    EXPECT_NE(a->id(), c->id());
    const auto* img = images.get(*a);
    EXPECT_EQ(img->desc.fmt, engine::gpu::Format::RGBA8);
    EXPECT_EQ(img->sampler->u, engine::gpu::SamplerDesc::Repeat);
    EXPECT_EQ(images.get(*c)->sampler->u, engine::gpu::SamplerDesc::Clamp);
    // Unlike a missing sprite, a missing world texture leaves no entry. The key is looked up in
    // normalised form, so its absence does not come from a difference in spelling.
    EXPECT_FALSE(assets.texture("world\\tex\\none.blp", false, false, images));
    EXPECT_FALSE(assets.textures.contains({"world\\tex\\none.blp", false, false}));
}

// DXT blocks go up as they are once the device takes them and the sides are multiples of 4.
TEST(WorldTextures, DxtBlocksKeptWhenTheDeviceTakesThem) {
    // One 8-byte block covers 4 by 4 pixels, so the 8 by 8 image takes four. The 6 by 6 image has
    // sides that are not multiples of 4 and must be expanded even when the device takes blocks;
    // c.blp uses 16-byte blocks and comes out as BC3.
    const std::vector<uint8_t> block(8, 0x11);
    MemoryChain mc({{"a.blp", quarnel_fixtures::BlpWriter::dxt(0, 8, 8, false, block).bytes()},
                    {"b.blp", quarnel_fixtures::BlpWriter::dxt(0, 6, 6, false, block).bytes()},
                    {"c.blp", quarnel_fixtures::BlpWriter::dxt(7, 8, 8, false, std::vector<uint8_t>(16, 0x22)).bytes()}});
    // The decision is shared by the whole process, not held by a WorldAssets, so it is cleared
    // here to start undecided and again at the end to keep it from reaching other tests.
    quarnel_assets::gpu_blp::reset_for_tests();
    {
        // A separate WorldAssets in its own scope: textures are cached by path and wrap, so
        // reusing this one after the decision could hand back the expanded a.blp.
        WorldAssets before(mc.shared());
        wa::Images images;
        EXPECT_EQ(images.get(*before.texture("a.blp", true, true, images))->desc.fmt, engine::gpu::Format::RGBA8)
            << "no decision yet: expanded";
    }
    ASSERT_TRUE(quarnel_assets::gpu_blp::publish_bc_support(true));
    WorldAssets assets(mc.shared());
    wa::Images images;
    const auto* a = images.get(*assets.texture("a.blp", true, false, images));
    EXPECT_EQ(a->desc.fmt, engine::gpu::Format::BC1);
    EXPECT_EQ(a->data.size(), 4u * 8u);  // four blocks of 8 bytes, untouched
    EXPECT_EQ(a->sampler->v, engine::gpu::SamplerDesc::Clamp);
    EXPECT_EQ(images.get(*assets.texture("b.blp", true, true, images))->desc.fmt, engine::gpu::Format::RGBA8);
    EXPECT_EQ(images.get(*assets.texture("c.blp", true, true, images))->desc.fmt, engine::gpu::Format::BC3);
    quarnel_assets::gpu_blp::reset_for_tests();
}

// Requests that quantise to one key share one material, and the first request fixes its exact
// values. The store and the cache therefore carry over from step to step.
TEST(ClutterMaterials, OnePerQuantisedKeyAndUntexturedFallback) {
    MemoryChain mc({{"world\\grass.blp", blp(8, 8)}});
    WorldAssets assets(mc.shared());
    wa::Images images;
    wa::ModelMaterials store;
    // Fixes the arguments this test does not vary, so a difference between two handles comes from
    // the path, blend, cutoff, far distance or twin flag.
    auto make = [&](std::optional<std::string_view> path, uint8_t blend, std::optional<float> cutoff,
                    std::optional<float> far = 40.0f, bool twin = false) {
        return assets.model_material(path, blend, true, cutoff, far, false, twin, true, false, images, store);
    };
    // 0.5 * 255 = 127.5 and 0.501 * 255 = 127.755 both round to 128, while 0.6 * 255 = 153 makes a
    // new key. With blend 0 the cutoff has no effect, so even 0.1 and 0.9 share a material.
    const auto a = make("World/Grass.blp", 1, 0.5f), b = make("world\\grass.blp", 1, 0.501f);
    EXPECT_EQ(a.id(), b.id());  // both cutoffs quantise to 128
    EXPECT_NE(a.id(), make("world\\grass.blp", 1, 0.6f).id());
    EXPECT_EQ(make("world\\grass.blp", 0, 0.1f).id(), make("world\\grass.blp", 0, 0.9f).id());
    const auto* m = store.get(a);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->base.base_color_texture);
    EXPECT_EQ(m->base.alpha, engine::AlphaMode::Mask);
    EXPECT_EQ(m->base.cutoff, 0.5f);  // the unquantised cutoff of the first caller
    EXPECT_TRUE(m->base.double_sided);
    EXPECT_FALSE(m->base.cull_back);
    // The far distance of 40 appears as the second component, with the fade starting value of 30
    // before it.
    EXPECT_EQ(m->ext.clutter_fade, glm::vec4(30.0f, 40.0f, 0.0f, 1.0f));
    EXPECT_EQ(m->ext.model_flags, glm::vec4(0.0f));
    EXPECT_EQ(m->ext.sun_scale, glm::vec4(1, 0, 0, 0));
    EXPECT_EQ(m->ext.tint, glm::vec4(1.0f));
    struct Mode {
        uint8_t blend;
        engine::AlphaMode alpha;
    } modes[] = {{0, engine::AlphaMode::Opaque}, {2, engine::AlphaMode::Blend}, {4, engine::AlphaMode::Blend},
                 {5, engine::AlphaMode::Mask}};
    for (auto c : modes) EXPECT_EQ(store.get(make("world\\grass.blp", c.blend, std::nullopt))->base.alpha, c.alpha) << int(c.blend);
    // Without a cutoff of its own, a masked material falls back to 224 / 255.
    EXPECT_EQ(store.get(make("world\\grass.blp", 1, std::nullopt))->base.cutoff, 224.0f / 255.0f);
    // A texture that does not load: the untextured opaque, single-sided material, still keyed by
    // its fade and twin flag.
    const auto bare = make("world\\none.blp", 1, 0.5f, 10.0f, true);
    const auto* u = store.get(bare);
    EXPECT_FALSE(u->base.base_color_texture);
    EXPECT_EQ(u->base.alpha, engine::AlphaMode::Opaque);
    EXPECT_FALSE(u->base.double_sided);
    EXPECT_TRUE(u->base.cull_back);
    // The second component carries the twin flag, which was 0 for the textured material above and
    // is set for this one.
    EXPECT_EQ(u->ext.model_flags, glm::vec4(0, 1, 0, 0));
    EXPECT_EQ(make("world\\none.blp", 1, 0.5f, 10.0f, true).id(), bare.id());
    EXPECT_NE(make(std::nullopt, 1, 0.5f, 20.0f, true).id(), bare.id());
}

// Checks the key alone, without textures or a store, including the extreme inputs that have to fit
// its integer fields.
TEST(MaterialKey, QuantisedParametersShareOneKey) {
    auto key = [](uint8_t blend, float cutoff, std::optional<float> fade = 40.2f) {
        return wa::MaterialKey::make("x.blp", blend, true, cutoff, fade, false, false, false, false);
    };
    EXPECT_EQ(key(1, 0.5f), key(1, 0.501f));
    EXPECT_NE(key(1, 0.5f), key(1, 0.6f));
    EXPECT_EQ(key(0, 0.1f), key(0, 0.9f));
    // Fades round to whole units, so 40.2 and 39.8 both become 40. The field tops out at 65535, so
    // 1e9 is clamped, and a NaN cutoff is mapped to 0; converting either straight to a small
    // integer would be undefined behaviour in C++.
    EXPECT_EQ(key(1, 0.5f, 40.2f), key(1, 0.5f, 39.8f));
    EXPECT_EQ(std::get<wa::MaterialKey::Textured>(key(1, 0.5f, 1e9f).key).fade, 65535);
    EXPECT_EQ(std::get<wa::MaterialKey::Textured>(key(1, std::nanf("")).key).cutoff, 0);
    // Without a texture the key still holds every field that shapes the material (the wrap flags
    // alone have nothing to wrap).
    auto bare = [](uint8_t blend, float cutoff, std::optional<float> fade, bool twin, bool repeat = false) {
        return wa::MaterialKey::make(std::nullopt, blend, true, cutoff, fade, true, twin, repeat, repeat);
    };
    EXPECT_EQ(bare(1, 0.5f, 10.0f, true), bare(1, 0.5f, 10.0f, true, true));
    EXPECT_NE(bare(1, 0.5f, 10.0f, true), bare(1, 0.5f, 20.0f, true)) << "fade";
    EXPECT_NE(bare(1, 0.5f, 10.0f, true), bare(1, 0.6f, 10.0f, true)) << "cutoff";
    EXPECT_NE(bare(1, 0.5f, 10.0f, true), bare(1, 0.5f, 10.0f, false)) << "twin flag";
    EXPECT_NE(bare(1, 0.5f, 10.0f, true), bare(2, 0.5f, 10.0f, true)) << "blend";
    // Different keys may legally share a hash, so this only shows that the fade takes part in it.
    // The next check is the strict rule: equal keys must hash equally, or a hash map would miss an
    // existing entry.
    EXPECT_NE(wa::MaterialKeyHash{}(bare(1, 0.5f, 10.0f, true)), wa::MaterialKeyHash{}(bare(1, 0.5f, 20.0f, true)));
    EXPECT_EQ(wa::MaterialKeyHash{}(key(1, 0.5f)), wa::MaterialKeyHash{}(key(1, 0.501f)));
}

// An entry goes only when it is both out of range and at least 30 seconds old, measured from the
// view position and time in its stamp.
TEST(SpatialCache, EvictsByHorizontalDistanceAndAge) {
    using Cache = quarnel_assets::spatial_cache::SpatialCache<int, int>;
    struct Case {
        const char* what;
        glm::vec3 view;
        float now;
        bool kept;
    };
    // With a radius of 2666, 2000 is inside and 3000 outside; 29.9 is still young and exactly 30
    // is old. The NaN rows fix the direction of the comparisons: every comparison with NaN is
    // false, so staying has to depend on "within" or "younger" being true.
    const Case cases[] = {
        {"within the radius, any age", {2000, 0, 0}, 1000, true},
        {"out of range, young", {3000, 0, 0}, 29.9f, true},
        {"out of range, 30 s old", {3000, 0, 0}, 30, false},
        {"height does not count", {0, 0, 5000}, 1000, true},
        {"NaN distance is out of range", {std::nanf(""), 0, 0}, 1000, false},
        {"NaN age is old", {3000, 0, 0}, std::nanf(""), false},
    };
    for (const auto& c : cases) {
        Cache cache;
        cache.insert(1, 10);
        // A fresh entry has no stamp, so the first pass records position and time and the second
        // judges against them. With a single pass nothing would have an age yet.
        cache.scope({0, 0, 0}, 0, 2666);  // stamps it
        cache.scope(c.view, c.now, 2666);
        EXPECT_EQ(cache.contains(1), c.kept) << c.what;
    }
    Cache used;
    used.insert(1, 10);
    // Each round moves 100000 units and 100 seconds, far past the radius of 10 and the age limit.
    // The entry survives because the fetch before each pass renews its use; without it the second
    // pass would drop it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(used.fetch(1), 10);
        used.scope({float(i) * 1e5f, 0, 0}, float(i) * 100, 10);
    }
    EXPECT_TRUE(used.contains(1));
    int builds = 0;
    // Key 1 is present, so its builder must not run. The result 1 for key 2 confirms this, since
    // an earlier run would have made it 2.
    EXPECT_EQ(used.or_insert_with(1, [&] { return ++builds; }), 10);
    EXPECT_EQ(used.or_insert_with(2, [&] { return ++builds; }), 1);
    // Gives key 2 a stamp first, so that the empty one after the insert shows it was cleared and
    // not merely never set.
    used.scope({0, 0, 0}, 0, 10);
    used.insert(2, 20);  // replaces the value and clears the stamp
    EXPECT_EQ(*used.stamp(2), std::nullopt);
    EXPECT_EQ(used.fetch(2), 20);
}

// The predicate says whether the asset already holds the wanted state, and the writer runs only if
// it does not. Events are the measure here, because an unneeded write would announce a change to
// whoever consumes them.
TEST(WriteGated, WritesOnlyWhatDiffers) {
    wa::Images images;
    auto h = images.add(engine::Image::solid(2, 2, {1, 2, 3, 4}));
    // Drains the event from adding the image, so the checks below see only what write_gated
    // causes.
    images.take_events();
    auto same = [](const engine::Image& i) { return i.desc.w == 2 && i.desc.h == 2; };
    wa::write_gated(images, h.id(), same, [](engine::Image& i) { i.desc.w = 99; });
    EXPECT_TRUE(images.take_events().empty());
    wa::write_gated(images, h.id(), [](const engine::Image& i) { return i.desc.w == 4; },
                    [](engine::Image& i) { i.desc.w = 4; });
    EXPECT_EQ(images.get(h)->desc.w, 4u);
    EXPECT_EQ(images.take_events().size(), 1u);
    // After removal there is no asset to compare or change, so the writer must stay uncalled. The
    // flag is needed because an absent image cannot be inspected afterwards.
    images.remove(h.id());
    images.take_events();
    bool wrote = false;
    wa::write_gated(images, h.id(), same, [&](engine::Image&) { wrote = true; });
    EXPECT_FALSE(wrote);
}

}  // namespace
