// The light buffer's row table against the buffer's region table and the shaders' one declaration
// of it, and the world sources being compiled in with their stages and registered under their paths.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/assets/server.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/shaders.hpp"
#include "quarnel_world/shaders.hpp"

namespace {

namespace mat = quarnel_assets::materials;
namespace sh = quarnel_world::shaders;

const sh::LightRows& rows(std::string_view name) {
    for (const auto& r : sh::kGameLightRows)
        if (r.name == name) return r;
    ADD_FAILURE() << "no row " << name;
    static const sh::LightRows none;
    return none;
}

TEST(GameLightRows, ContiguousAndMatchingTheBufferRegions) {
    uint32_t next = 0;
    for (const auto& r : sh::kGameLightRows) {
        EXPECT_EQ(r.first, next) << r.name;
        EXPECT_GT(r.count, 0u) << r.name;
        next = r.first + r.count;
    }
    // Each region the rows cover starts and ends where the buffer's owner says.
    const auto& prefix = mat::region(mat::LightRegion::Prefix);
    EXPECT_EQ(rows("points").first * mat::kRowBytes, prefix.offset + prefix.size);
    for (auto [region, name] : {std::pair{mat::LightRegion::Prefix, "light_ambient"},
                                {mat::LightRegion::Points, "points"}, {mat::LightRegion::PropProbes, "prop_probes"}}) {
        const auto& span = mat::region(region);
        EXPECT_EQ(span.name, name);
        EXPECT_EQ(rows(name).first * mat::kRowBytes, span.offset) << name;
    }
    EXPECT_EQ(rows("points").count * mat::kRowBytes, mat::region(mat::LightRegion::Points).size);
    EXPECT_EQ(rows("prop_probes").count * mat::kRowBytes, mat::region(mat::LightRegion::PropProbes).size);
    EXPECT_EQ(rows("prop_probes").count, sh::kProbeSlots * sh::kProbeRowsPerSlot);
    EXPECT_EQ(rows("points").count, 2 * mat::light_row::max_points);
    // The writers' row names.
    namespace lr = mat::light_row;
    for (auto [name, row] : {std::pair{"light_ambient", lr::ambient}, {"light_diffuse", lr::diffuse}, {"light_sun", lr::sun},
                             {"light_spec", lr::specular}, {"fog_color", lr::fog_color}, {"fog_params", lr::fog_params},
                             {"sh_c10_r", lr::sh_c10_r}, {"sh_c13_r", lr::sh_c13_r}, {"sh_c16", lr::sh_c16},
                             {"water", lr::water}, {"grade", lr::grade}, {"wmo_fog_color", lr::wmo_fog_color},
                             {"wmo_fog_params", lr::wmo_fog_params}, {"point_count", lr::point_count}, {"points", lr::points}})
        EXPECT_EQ(rows(name).first, row) << name;
}

// The shaders' declaration lists the same members, in the same order, with the same row counts.
TEST(GameLightRows, MatchTheShaderDeclaration) {
    auto text = mat::find_shader("embedded://quarnel_assets/shaders/game_light.glsl");
    ASSERT_TRUE(text);
    struct Member {
        std::string name;
        uint32_t count;
    };
    std::vector<Member> members;
    const std::string_view body = text->substr(text->find('{') + 1);
    size_t at = 0;
    while (members.size() < sh::kGameLightRows.size()) {
        const size_t end = body.find(';', at);
        ASSERT_NE(end, std::string_view::npos);
        std::string_view decl = body.substr(at, end - at);
        at = end + 1;
        decl = decl.substr(decl.find_last_of(" \n") + 1);
        uint32_t count = 1;
        if (auto b = decl.find('['); b != std::string_view::npos) {
            std::from_chars(decl.data() + b + 1, decl.data() + decl.size() - 1, count);
            decl = decl.substr(0, b);
        }
        members.push_back({std::string(decl), count});
    }
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(members[i].name, sh::kGameLightRows[i].name) << i;
        EXPECT_EQ(members[i].count, sh::kGameLightRows[i].count) << members[i].name;
    }
}

TEST(WorldShaders, CompiledInWithTheirStagesAndTheLightDeclaration) {
    for (auto path : sh::kSources) {
        auto text = sh::find(path);
        ASSERT_TRUE(text) << path;
        // The glow draws with the engine's full-screen vertex stage.
        const bool vertex = path == sh::sky_vertex || path == sh::game_effect || path == sh::static_gx;
        EXPECT_EQ(text->find("#ifdef VERTEX") != std::string_view::npos, vertex) << path;
        EXPECT_EQ(text->find("#ifdef FRAGMENT") != std::string_view::npos, path != sh::sky_vertex) << path;
        EXPECT_EQ(text->find("#include"), std::string_view::npos) << path << ": includes are expanded";
    }
    for (auto path : {sh::game_effect, sh::static_gx})
        EXPECT_NE(sh::find(path)->find("readonly buffer GameLight"), std::string_view::npos) << path;
}

// The eight go into the registry under this library's prefix in table order, beside the world
// materials' sources under theirs, and none of them under the materials' prefix.
TEST(WorldShaders, RegisteredUnderTheWorldPrefixOnly) {
    engine::App app;
    app.add_plugin(engine::AssetPlugin{});
    ASSERT_TRUE(mat::register_shaders(app));
    sh::plugin(app);
    const auto& embedded = app.world().res_mut<engine::AssetServer>()->embedded();
    const auto files = sh::embedded_world_files();
    ASSERT_GE(files.size(), sh::kSources.size());
    for (size_t i = 0; i < sh::kSources.size(); ++i) {
        const std::string_view path = sh::kSources[i];
        SCOPED_TRACE(path);
        EXPECT_EQ(files[i].path, path);
        ASSERT_TRUE(path.starts_with("embedded://quarnel_world/shaders/"));
        const std::string_view name = path.substr(path.rfind('/') + 1);
        auto bytes = embedded.read(path);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), *sh::find(path));
        EXPECT_FALSE(embedded.contains("embedded://quarnel_assets/shaders/" + std::string(name)));
        EXPECT_FALSE(mat::find_shader("embedded://quarnel_assets/shaders/" + std::string(name)));
    }
    EXPECT_TRUE(embedded.contains(mat::terrain_shader));
    // The light declaration is compiled in here only to be included.
    EXPECT_FALSE(sh::find("embedded://quarnel_world/shaders/game_light.glsl"));
    EXPECT_FALSE(embedded.contains("embedded://quarnel_world/shaders/game_light.glsl"));
}

}  // namespace
