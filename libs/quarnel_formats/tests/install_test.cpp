// The game installation search, the addon corpus, the project folder slot and skip reports.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "engine/core/env.hpp"
#include "quarnel_formats/install.hpp"

namespace {

namespace install = quarnel_formats::install;
namespace fs = std::filesystem;

// A scratch folder that is deleted with its contents when the test leaves scope, also after a
// failed ASSERT. The name depends only on the process id, so two of them alive at once in one
// process would share a folder, and the first to go would empty it for both.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("quarnel-install-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

TEST(InstallSearch, CandidatesInOrder) {
    const fs::path exe = "/opt/game";
    using install::Paths;
    // An explicit folder comes first, then the two places beside the executable. Passing nothing
    // skips only the explicit entry.
    EXPECT_EQ(install::candidates_for("/data", exe), (Paths{"/data", "/opt/game/Data", "/opt/game/Game/Data"}));
    EXPECT_EQ(install::candidates_for(std::nullopt, exe), (Paths{"/opt/game/Data", "/opt/game/Game/Data"}));
    EXPECT_EQ(install::candidates_for("/data", std::nullopt), (Paths{"/data"}));
    EXPECT_EQ(install::candidates_for("", exe), Paths{});  // set to empty: no world at all
    EXPECT_EQ(install::candidates_for(std::nullopt, std::nullopt), Paths{});
}

TEST(InstallSearch, FirstExistingFolderWins) {
    Folder f;
    fs::create_directories(f.path / "Data");
    fs::create_directories(f.path / "Game" / "Data");
    std::ofstream(f.path / "file") << "x";
    EXPECT_EQ(install::first_folder(install::candidates_for((f.path / "missing").string(), f.path)), f.path / "Data");
    // A plain file at a candidate path is passed over, since only a folder counts.
    EXPECT_EQ(install::first_folder({f.path / "file", f.path / "Game" / "Data"}), f.path / "Game" / "Data");
    EXPECT_EQ(install::first_folder({f.path / "missing"}), std::nullopt);

    // The variable is set but empty, which also turns off the folders beside the executable.
    engine::env::ScopedEnv env({{"QUARNEL_DATA", ""}});
    EXPECT_TRUE(install::candidates().empty());
    EXPECT_EQ(install::game_data(), std::nullopt);
}

TEST(InstallSearch, ReadsTheEnvironmentOnEachCall) {
    Folder f;
    {
        // The inner block limits how long these values last, so the checks after it see a changed
        // environment within the same process.
        engine::env::ScopedEnv env({{"QUARNEL_DATA", f.path.string()}, {"QUARNEL_ADDON_CORPUS", f.path.string()}});
        ASSERT_FALSE(install::candidates().empty());
        EXPECT_EQ(install::candidates().front(), f.path);
        EXPECT_EQ(install::game_data(), f.path);
        EXPECT_EQ(install::addon_corpus(), f.path);
    }
    engine::env::ScopedEnv none({});
    // Unlike the game data, the addon corpus has no fallback folder when its variable is absent.
    EXPECT_TRUE(install::addon_corpus_candidates().empty());
    EXPECT_EQ(install::addon_corpus(), std::nullopt);
}

TEST(InstallProjectFolder, SetOnce) {
    // An empty path does not use up the slot, so "/first" can still take it and "/second" is
    // ignored. The slot lasts for the whole process, so another test setting it earlier would
    // break this one.
    install::set_project_folder("");
    install::set_project_folder("/first");
    install::set_project_folder("/second");
    EXPECT_EQ(install::project_folder(), fs::path("/first"));
}

TEST(InstallSkip, ReportsAndLogsTheStep) {
    // The paths contain backslashes and double quotes because the message has to escape both
    // inside its quoted list.
    const std::vector<fs::path> looked = {"C:\\Games\\Data", "/a \"b\"/Data"};
    EXPECT_EQ(install::skip_message("terrain", looked),
              "skipping: terrain \u2014 looked in [\"C:\\\\Games\\\\Data\", \"/a \\\"b\\\"/Data\"]");
    EXPECT_EQ(install::skip_message("x", {}), "skipping: x \u2014 looked in []");

    Folder f;
    const fs::path log = f.path / "skips.txt";
    // Both "0" and an empty value mean that data is not required, so skipped returns normally. The
    // log gains one line per call, which shows that it is appended to and not overwritten.
    for (const char* required : {"0", ""}) {
        engine::env::ScopedEnv env({{"QUARNEL_SKIP_LOG", log.string()}, {"QUARNEL_REQUIRE_DATA", required}});
        testing::internal::CaptureStderr();
        install::skipped("models", looked);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), install::skip_message("models", looked) + "\n");
    }
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "models\nmodels\n");
}

TEST(InstallSkipDeathTest, FatalWhenDataIsRequired) {
    // This style runs the test program afresh for each death check and does not rely on a bare
    // fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Anything other than "0" or empty counts as required, even "00", so the value is compared as
    // text and not as a number.
    for (const char* required : {"1", "yes", "00"}) {
        EXPECT_DEATH(
            {
                engine::env::ScopedEnv env({{"QUARNEL_REQUIRE_DATA", required}});
                install::skipped("sounds", {});
            },
            "skipping: sounds .* and QUARNEL_REQUIRE_DATA is set: the gate resolved this data on this machine, so a "
            "skip here is a broken resolver or a missing link, not a missing install");
    }
}

}  // namespace
