// The include expander of compiled-in shaders: names resolve beside the including file or by their
// whole path, chains nest, and a missing file or a loop is refused with the chain that led there.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/render/shaders/include.hpp"
#include "engine/render/shaders/shaders.hpp"

namespace {

using engine::render::shaders::expand_includes;
using engine::render::shaders::SourceLookup;

// Covers a nested include, a chunk without a final line break, a loop of two files and a name that
// leads nowhere.
const std::map<std::string, std::string, std::less<>> kFiles = {
    {"embedded://a/x/view.glsl", "uniform V v;\n"},
    {"embedded://a/x/two.glsl", "// two\n#include \"view.glsl\"\nfloat two;\n"},
    {"embedded://b/chunk.glsl", "float b;"},  // no final line break
    {"embedded://a/x/loop.glsl", "#include \"loop2.glsl\"\n"},
    {"embedded://a/x/loop2.glsl", "#include \"loop.glsl\"\n"},
    {"embedded://a/x/bad.glsl", "#include \"gone.glsl\"\n"},
};

// The views handed out point into kFiles, which outlives each expansion.
SourceLookup lookup() {
    return [](std::string_view path) -> std::optional<std::string_view> {
        if (auto it = kFiles.find(path); it != kFiles.end()) return std::string_view(it->second);
        return std::nullopt;
    };
}

TEST(ShaderIncludes, ExpandsNamesBesideTheFileAndWholePathsAtAnyDepth) {
    struct Case {
        const char* text;
        const char* expanded;
    };
    // The two chunk cases fix the line break rule. chunk.glsl ends without a break, so one is
    // added when the including text goes on, giving "float b;\nfloat c;", and none when the
    // include line ends the text. view.glsl brings its own break, which is not doubled.
    const Case cases[] = {
        {"#version 450 core\n#include \"view.glsl\"\nvoid main() {}\n", "#version 450 core\nuniform V v;\nvoid main() {}\n"},
        {"#include \"two.glsl\"\n", "// two\nuniform V v;\nfloat two;\n"},
        {"#include \"embedded://b/chunk.glsl\"\nfloat c;", "float b;\nfloat c;"},
        {"#include \"embedded://b/chunk.glsl\"", "float b;"},
        // Only a whole line of the form counts; anything else passes as written.
        {"  #include \"view.glsl\"\n#include view.glsl\n#include \"\"\n", "  #include \"view.glsl\"\n#include view.glsl\n#include \"\"\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        auto out = expand_includes("embedded://a/x/main.glsl", c.text, lookup());
        // Reading the value of a failed result is undefined, so the test stops here instead of
        // going on to the comparison.
        ASSERT_TRUE(out) << c.text << ": " << out.error().to_string();
        EXPECT_EQ(*out, c.expanded) << c.text;
    }
}

TEST(ShaderIncludes, RefusesMissingFilesAndLoopsWithTheirChain) {
    struct Case {
        const char* path;
        const char* text;
        const char* error;
    };
    // In the loop case loop.glsl is open first and loop2.glsl second; the line in loop2.glsl then
    // names a path already on the stack, so the error carries one "including" step. self.glsl
    // fails on its own first line, before any nested call, and carries none.
    const Case cases[] = {
        {"embedded://a/x/main.glsl", "#include \"bad.glsl\"\n",
         "embedded://a/x/main.glsl: including embedded://a/x/bad.glsl: no compiled-in file embedded://a/x/gone.glsl to include"},
        {"embedded://a/x/loop.glsl", "#include \"loop2.glsl\"\n",
         "embedded://a/x/loop.glsl: including embedded://a/x/loop2.glsl: embedded://a/x/loop.glsl includes itself"},
        {"embedded://a/x/self.glsl", "#include \"self.glsl\"\n", "embedded://a/x/self.glsl: embedded://a/x/self.glsl includes itself"},
    };
    for (const auto& c : cases) {
        auto out = expand_includes(c.path, c.text, lookup());
        ASSERT_FALSE(out) << c.text;
        EXPECT_EQ(out.error().to_string(), c.error);
    }
}

TEST(ShaderIncludes, EngineSourcesComeExpandedInTableOrder) {
    namespace sh = engine::render::shaders;
    const auto raw = sh::embedded_files();
    const auto expanded = sh::expanded_files();
    // The loop below indexes both tables with one counter, so a difference in size has to end the
    // test first.
    ASSERT_EQ(raw.size(), expanded.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(raw[i].path, expanded[i].path);
        // Stricter than the expander, which leaves an indented include line as it stands: here the
        // opening may not occur anywhere in the text.
        EXPECT_EQ(expanded[i].text().find("#include \""), std::string_view::npos) << raw[i].path;
        // An empty optional never equals a text, so this also fails when a path of the table is
        // not found.
        EXPECT_EQ(sh::find(raw[i].path), expanded[i].text());
    }
    // The node shader is its colour rule and the shared stages, the view block among them.
    const auto node = sh::find(sh::ui_node);
    ASSERT_TRUE(node);
    EXPECT_NE(node->find("uniform View"), std::string_view::npos);
    EXPECT_NE(node->find("vec4 ui_tint(vec4 tint, vec4 texel)"), std::string_view::npos);
    EXPECT_NE(node->find("float sd_rounded_box"), std::string_view::npos);
}

}  // namespace
