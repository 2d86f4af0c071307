// The bundle a program runs from, the launch record at start-up, and the installation at exit with
// stand-in tools in a temporary bundle.
#include "quarnel_app/arena/skarrow/update/install.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/tests/arena/skarrow/update/bundle_fixture.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace arena_skarrow_update_install_test_file {

namespace {

namespace fs = std::filesystem;
namespace up = quarnel_app::skarrow::update;
using namespace update_fixture;

TEST(UpdateBundle, ProgramPathGivesBundleAndPreviousCopy) {
    struct Case {
        const char* program;
        // First the bundle, second its previous copy; nullopt means the path belongs to no bundle.
        std::optional<std::pair<const char*, const char*>> paths;
    };
    // The previous copy's name puts ".previous" before the last ".app" alone, so a.app.app becomes
    // a.app.previous.app. Matching is case-sensitive in every part. The two-byte \xc3\xa4 is valid
    // UTF-8 and passes, while \xff can't occur in UTF-8 and makes the path unusable.
    const Case cases[] = {
        {"/t/Game.app/Contents/MacOS/game", {{"/t/Game.app", "/t/Game.previous.app"}}},
        {"/Game.app/Contents/MacOS/game", {{"/Game.app", "/Game.previous.app"}}},
        {"/t/a.app.app/Contents/MacOS/x", {{"/t/a.app.app", "/t/a.app.previous.app"}}},
        {"/t/G\xc3\xa4me.app/Contents/MacOS/g", {{"/t/G\xc3\xa4me.app", "/t/G\xc3\xa4me.previous.app"}}},
        {"/t/.app/Contents/MacOS/g", {{"/t/.app", "/t/.previous.app"}}},  // four bytes are enough
        {"/t/Game/Contents/MacOS/game", std::nullopt},
        {"/t/app/Contents/MacOS/game", std::nullopt},
        {"/t/Game.APP/Contents/MacOS/game", std::nullopt},
        {"/t/Game.app/Contents/MacOs/game", std::nullopt},
        {"/t/Game.app/contents/MacOS/game", std::nullopt},
        {"/t/Game.app/Contents/MacOS", std::nullopt},
        {"/t/Game.app/Contents/MacOS/bin/game", std::nullopt},
        {"/t/G\xff.app/Contents/MacOS/g", std::nullopt},
        {"Contents/MacOS/game", std::nullopt},
        {"game", std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<up::BundlePaths> want;
        // Left empty for the nullopt rows, so the one comparison below covers both outcomes.
        if (c.paths) want = up::BundlePaths{c.paths->first, c.paths->second};
        EXPECT_EQ(up::install(c.program), want) << c.program;
    }
}

// A data folder and a bundle that the running program sits in, with its previous copy beside it.
struct LaunchScene {
    // Declared first because the members below are built from its path, and members are
    // initialised in declaration order.
    quarnel_app_test::TempDir root;
    fs::path home = root.path() / "home";
    up::BundlePaths paths{root.path() / "Kelvane.app", root.path() / "Kelvane.previous.app"};
    LaunchScene() {
        // The two marks differ so that a test can tell which bundle stands at a path after the
        // call.
        make_bundle(root.path(), "Kelvane.app", "running");
        make_bundle(root.path(), "Kelvane.previous.app", "older");
    }
};

// The previous copy is the way back if the new build does not start, so it may go only once the
// launch record is on disk. Both failing rows therefore expect it to be kept and the reason to be
// printed.
TEST(UpdateLaunchRecord, RecordsTheLaunchAndDeletesThePreviousCopyOnlyWhenItReadsBack) {
    struct Case {
        const char* name;
        const char* version;
        // May be empty (the nullptr rows); it is tested before the call, since calling an empty
        // std::function throws.
        std::function<void(LaunchScene&)> before;
        const char* printed;  // on stderr
        bool previous_kept;
        const char* record;  // the record's text afterwards, or nullptr when none is written
    };
    // The unwritable case puts a regular file where the "updates" folder belongs, so creating
    // anything below it fails with "Not a directory". Unlike removed permission bits, this also
    // fails for a user who may write everywhere.
    const Case cases[] = {
        {"previous copy deleted", "0.0.1", nullptr, "", false, "c0ffee01\n"},
        {"no previous copy", "0.0.1", [](LaunchScene& s) { fs::remove_all(s.paths.previous); }, "", false,
         "c0ffee01\n"},
        {"record of another build replaced",
         "0.0.1",
         [](LaunchScene& s) { write_file(s.home / "updates" / "0.0.1" / "launched", "deadbeef\n"); },
         "",
         false,
         "c0ffee01\n"},
        {"version names no folder", "1.2-beta", nullptr, "update: the launch record: Name\n", true, nullptr},
        {"data folder not writable",
         "0.0.1",
         [](LaunchScene& s) { write_file(s.home / "updates", "a file where the folder goes"); },
         "update: the launch record: Io(\"Not a directory\")\n",
         true,
         nullptr},
    };
    // Each row gets a fresh scene, as a successful launch deletes the previous copy that the next
    // row needs.
    for (const auto& c : cases) {
        LaunchScene s;
        if (c.before) c.before(s);
        ::testing::internal::CaptureStderr();
        up::confirm_launch(s.home, c.version, "c0ffee01", s.paths);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed) << c.name;
        EXPECT_EQ(fs::exists(s.paths.previous), c.previous_kept) << c.name;
        // Holds in every row: recording a launch must leave the running bundle alone, whether it
        // succeeds or fails.
        EXPECT_EQ(read_file(s.paths.bundle / "Contents/MacOS/kelvane"), "running") << c.name;
        // In the unwritable row this path runs through a regular file; fs::exists reports that as
        // absent instead of throwing, so the same check serves both failing rows.
        const fs::path record = s.home / "updates" / c.version / "launched";
        if (c.record)
            EXPECT_EQ(read_file(record), c.record) << c.name;
        else
            EXPECT_FALSE(fs::exists(record)) << c.name;
    }
}

// The first failure must not leave anything behind that lets the second attempt pass, for then the
// previous copy would be deleted without a proper record. Here the error is checked as a returned
// value, not as printed text.
TEST(UpdateLaunchRecord, UnwritableDataFolderFailsAtEveryStart) {
    LaunchScene s;
    write_file(s.home / "updates", "a file where the folder goes");
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(up::record_launch(s.home, "0.0.1", "c0ffee01", s.paths),
                  std::unexpected(up::FetchError::io("Not a directory")));
        EXPECT_TRUE(fs::exists(s.paths.previous / "Contents/MacOS/kelvane"));
    }
}

// Contains the whole "is ready" announcement after the first dash, and has 0.0.2 written into it,
// so it fits only scenes that install that version.
constexpr const char* kInstalled = "update: installed for the next launch \u2014 0.0.2 is ready \u2014 it installs when you quit.\n";

// A running bundle "Kelvane.app" (program mark "old build"), a data folder whose staging folder for
// 0.0.2 holds a downloaded archive, and the signed update file naming that archive.
struct InstallScene {
    // The order of these members matters: each path is built from those above it, and initialising
    // program also creates the old bundle on disk.
    quarnel_app_test::TempDir root;
    fs::path home = root.path() / "home";
    fs::path apps = root.path() / "Applications";
    fs::path program = make_bundle(apps, "Kelvane.app", "old build");
    up::BundlePaths paths{apps / "Kelvane.app", apps / "Kelvane.previous.app"};
    // Named after the version, so the downloaded archive shares this folder with the launch record
    // that 0.0.2 writes once it starts.
    fs::path staging = home / "updates" / "0.0.2";
    fs::path archive = staging / "artifact.zip";
    // Version, commit and archive here have to agree with what sign_for writes, or the exit
    // refuses the build.
    up::Install ready{"0.0.2", "c0ffee02", archive};

    // Zips bundles named `bundles` (each with its mark) as the downloaded archive and signs an update
    // file naming it.
    void stage(const std::vector<std::pair<std::string, std::string>>& bundles) {
        const fs::path build = root.path() / "build";
        // Starts from an empty build folder, so bundles from an earlier call can't slip into the
        // new archive.
        fs::remove_all(build);
        fs::create_directories(build);
        for (const auto& [name, mark] : bundles) make_bundle(build, name, mark);
        // Removes the old archive first, so the new one holds just this call's bundles and is not
        // added to an existing file.
        fs::remove(archive);
        zip_folder(build, archive);
        // Signing comes last because the update file describes the finished archive's bytes.
        // Zipping again after this would make the two disagree.
        sign_for(read_file(archive), "0.0.2");
    }
    // The update file for an archive of these bytes.
    void sign_for(const std::string& bytes, const std::string& version) {
        // The commit is fixed at c0ffee02 to match `ready`; only the version and the bytes vary
        // between tests. No server runs in these tests, so the URL merely fills its field.
        write_file(home / "updates" / "tovrin-update.txt",
                   signed_update(version, "c0ffee02", bytes, "https://127.0.0.1:1/artifact.zip"));
    }
    // The mark is the content of the bundle's program file, which shows which build stands at a
    // path.
    std::string mark(const fs::path& bundle) const { return read_file(bundle / "Contents/MacOS/kelvane"); }

    // Runs on_exit in an app whose world holds `line` (when given) and the setup.
    std::string exit_with(std::optional<up::Progress> line, const up::Tools& tools,
                          std::optional<fs::path> program_path = std::nullopt) {
        // Has to stay alive until on_exit returns, since this variable is what leads the exit code
        // to the scene's data folder.
        engine::env::ScopedEnv env{{"QUARNEL_HOME", home.string()}};
        engine::App app;
        // Without a line the resource is left out altogether, which differs from a line that holds
        // some other state.
        if (line) app.world().insert_resource(up::UpdateLine{*line, std::make_shared<up::ReportChannel>()});
        // The tests' public key stands in for the built-in one, so files signed by sign_for
        // verify. program_path lets a test pretend to run from elsewhere.
        app.world().insert_resource(up::UpdateSetup{tools, update_test::test_key().pub, program_path ? *program_path : program});
        ::testing::internal::CaptureStderr();
        // on_exit gives no result to check, so its outcome is read from stderr and from what is
        // left on disk.
        up::on_exit(app);
        return ::testing::internal::GetCapturedStderr();
    }
};

// Walks the exit through its stages: update file read, signature and build checked, archive
// compared, unpacked, code signature checked, bundles swapped. Whichever stage fails, the old
// build must stand at its own path with no previous copy beside it.
TEST(UpdateInstall, ReadyBuildIsSwappedInOrLeftOutWithTheRunningBundleInPlace) {
    using Bundles = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        Bundles bundles;
        std::function<void(InstallScene&)> before;  // after staging, before the exit
        int codesign_status;
        const char* codesign_extra;
        std::string printed;
        const char* bundle_mark;
        const char* previous_mark;  // nullptr: no previous copy
        // False for the rows refused before unpacking, which shows that an archive failing its
        // checks never reaches the unpacker.
        bool unpacked;              // the unpacker ran
    };
    const Bundles one = {{"Kelvane.app", "new build"}};
    auto not_installed = [](const std::string& why) { return "update: not installed: " + why + "\n"; };
    const Case cases[] = {
        {"installs", one, nullptr, 0, "", kInstalled, "new build", "old build", true},
        {"stale application from an earlier unpacking is cleared out",
         one,
         [](InstallScene& s) {
             // Leftovers from an earlier attempt; a stale application here could otherwise be
             // picked in place of the new one.
             make_bundle(s.staging, "Zz.app", "stale build");
             write_file(s.staging / "notes.txt", "left over");
         },
         0,
         "",
         kInstalled,
         "new build",
         "old build",
         true},
        {"an older previous copy is replaced",
         one,
         [](InstallScene& s) { make_bundle(s.apps, "Kelvane.previous.app", "older build"); },
         0,
         "",
         kInstalled,
         "new build",
         "old build",
         true},
        {"signature check fails", one, nullptr, 1, "", not_installed("Status(1)"), "old build", nullptr, true},
        {"no application in the archive", {{"Kelvane", "new build"}}, nullptr, 0, "", not_installed("Name"),
         "old build", nullptr, true},
        {"final move fails and the bundle is moved back", one, nullptr, 0, "rm -rf \"$4\"",
         not_installed("Io(\"No such file or directory\")"), "old build", nullptr, true},
        {"archive changed after the check (same size)",
         one,
         [](InstallScene& s) {
             std::string bytes = read_file(s.archive);
             // Flips one bit in the middle byte and keeps the length, so a comparison of sizes
             // alone would miss the change.
             bytes[bytes.size() / 2] ^= 0x20;
             write_file(s.archive, bytes);
         },
         0,
         "",
         not_installed("the artifact is not what the file named"),
         "old build",
         nullptr,
         false},
        {"archive grew after the check",
         one,
         [](InstallScene& s) { write_file(s.archive, read_file(s.archive) + "x"); },
         0,
         "",
         not_installed("the artifact is not what the file named"),
         "old build",
         nullptr,
         false},
        {"archive gone", one, [](InstallScene& s) { fs::remove(s.archive); }, 0, "",
         not_installed("the artifact did not read"), "old build", nullptr, false},
        {"update file altered",
         one,
         [](InstallScene& s) {
             std::string text = read_file(s.home / "updates" / "tovrin-update.txt");
             // Swaps 15 characters for 15, so the file stays well-formed and only the signature
             // fails to match.
             text.replace(text.find("commit c0ffee02"), 15, "commit c0ffee03");
             write_file(s.home / "updates" / "tovrin-update.txt", text);
         },
         0,
         "",
         not_installed("the update file was refused: Untrusted(BadSignature)"),
         "old build",
         nullptr,
         false},
        {"update file grown past the download limit",
         one,
         [](InstallScene& s) {
             const fs::path file = s.home / "updates" / "tovrin-update.txt";
             // 65536 line feeds on top of the existing text pass the limit, so the failure is in
             // reading the file, before its signature matters.
             write_file(file, read_file(file) + std::string(65536, '\n'));
         },
         0,
         "",
         not_installed("the update file did not read"),
         "old build",
         nullptr,
         false},
        {"update file names another version",
         one,
         [](InstallScene& s) { s.sign_for(read_file(s.archive), "0.0.3"); },
         0,
         "",
         not_installed("the update file names another build"),
         "old build",
         nullptr,
         false},
        {"unpacker fails",
         one,
         [](InstallScene& s) {
             write_file(s.archive, "not an archive");
             // Signed again for the bad bytes, so the comparison with the update file passes and
             // the failure comes from the unpacker itself.
             s.sign_for("not an archive", "0.0.2");
         },
         0,
         "",
         not_installed("Status(9)"),
         "old build",
         nullptr,
         true},
    };
    for (const auto& c : cases) {
        InstallScene s;
        s.stage(c.bundles);
        // Names another commit and must survive the clearing of the staging folder; the check at
        // the end of the loop relies on it.
        write_file(s.staging / "launched", "c0ffee01\n");
        // Runs after staging and signing, so a row can alter files that were valid until then.
        if (c.before) c.before(s);
        const StandInTools tools(s.root.path() / "tools", c.codesign_status, c.codesign_extra);
        EXPECT_EQ(s.exit_with(s.ready, tools.tools), c.printed) << c.name;
        EXPECT_EQ(s.mark(s.paths.bundle), c.bundle_mark) << c.name;
        if (c.previous_mark)
            EXPECT_EQ(s.mark(s.paths.previous), c.previous_mark) << c.name;
        else
            EXPECT_FALSE(fs::exists(s.paths.previous)) << c.name;
        EXPECT_EQ(tools.calls("ditto").size(), c.unpacked ? 1u : 0u) << c.name;
        EXPECT_EQ(read_file(s.staging / "launched"), "c0ffee01\n") << c.name;
        // Clearing happens with the unpacking, so these checks apply also to rows that fail later,
        // such as the one with a bad code signature.
        if (c.unpacked) {
            EXPECT_FALSE(fs::exists(s.staging / "Zz.app")) << c.name;
            EXPECT_FALSE(fs::exists(s.staging / "notes.txt")) << c.name;
        }
    }
}

// Of several applications in the archive, the one the staging folder lists last is installed. The
// signature checker writes down the folder's listing as it stands (unsorted, as the folder gives it).
TEST(UpdateInstall, OfSeveralApplicationsTheOneListedLastIsInstalled) {
    InstallScene s;
    std::vector<std::pair<std::string, std::string>> bundles;
    for (const char* name : {"A", "b", "C", "d", "E", "f", "G", "h", "I", "j", "K", "l"})
        bundles.emplace_back(std::string(name) + ".app", name);
    s.stage(bundles);
    const fs::path listing = s.root.path() / "listing";
    // The checker runs after unpacking and before the swap, when all twelve applications are still
    // in place. The listing is written outside the staging folder so that it doesn't list itself.
    const StandInTools tools(s.root.path() / "tools", 0, fmt::format("ls -f \"$(dirname \"$4\")\" > '{}'", listing.string()));
    ASSERT_EQ(s.exit_with(s.ready, tools.tools), kInstalled);

    std::string last;
    const std::string listed = read_file(listing);
    // Takes one line per turn: in "A.app\nb.app\n" the first line ends at 5 and the next starts at
    // 6. A last line without a line feed ends at the text's end. The extension test skips the
    // archive and the dot entries.
    for (size_t at = 0, end; at < listed.size(); at = end + 1) {
        end = listed.find('\n', at);
        if (end == std::string::npos) end = listed.size();
        const std::string name = listed.substr(at, end - at);
        if (fs::path(name).extension() == ".app") last = name;
    }
    ASSERT_FALSE(last.empty());
    // A single entry: only the chosen application is checked, and it must be the same one that is
    // installed.
    EXPECT_EQ(tools.calls("codesign"), std::vector<std::string>{"--verify --deep --strict " + (s.staging / last).string()});
    // Each bundle was marked with its own stem, so the mark reveals which of them was moved in.
    EXPECT_EQ(s.mark(s.paths.bundle), fs::path(last).stem().string());
    EXPECT_EQ(s.mark(s.paths.previous), "old build");
}

TEST(UpdateInstall, ToolsGetTheirArguments) {
    InstallScene s;
    s.stage({{"Kelvane.app", "new build"}});
    const StandInTools tools(s.root.path() / "tools");
    ASSERT_EQ(s.exit_with(s.ready, tools.tools), kInstalled);
    // One recorded call with its arguments joined by spaces; the archive is unpacked straight into
    // the staging folder.
    EXPECT_EQ(tools.calls("ditto"), std::vector<std::string>{"-x -k " + s.archive.string() + " " + s.staging.string()});
    EXPECT_EQ(tools.calls("codesign"),
              std::vector<std::string>{"--verify --deep --strict " + (s.staging / "Kelvane.app").string()});
}

TEST(UpdateInstall, MissingToolsFailWithIo) {
    for (const char* missing : {"ditto", "codesign"}) {
        InstallScene s;
        s.stage({{"Kelvane.app", "new build"}});
        StandInTools tools(s.root.path() / "tools");
        (std::string(missing) == "ditto" ? tools.tools.ditto : tools.tools.codesign) = s.root.path() / "no-such-tool";
        // A tool that can't be started is reported as Io with the system's message, unlike one
        // that runs and fails, which gives Status.
        EXPECT_EQ(s.exit_with(s.ready, tools.tools), "update: not installed: Io(\"No such file or directory\")\n")
            << missing;
        // With only codesign missing, the archive has already been unpacked, yet the swap must not
        // have begun.
        EXPECT_EQ(s.mark(s.paths.bundle), "old build") << missing;
        EXPECT_FALSE(fs::exists(s.paths.previous)) << missing;
    }
}

TEST(UpdateInstall, NothingHappensUnlessABuildIsReadyInABundle) {
    struct Case {
        const char* name;
        std::optional<up::Progress> line;
        // When false, the row's line is ignored and the ready build is used, so the program's
        // place is the only thing that stops the installation.
        bool in_bundle;
    };
    const Case cases[] = {
        {"no update line", std::nullopt, true},
        {"still checking", up::Progress{up::Checking{}}, true},
        {"no channel", up::Progress{up::Off{}}, true},
        {"a note", up::Progress{up::Note{"no newer build"}}, true},
        {"ready, but not run from a bundle", std::nullopt, false},
    };
    for (const auto& c : cases) {
        InstallScene s;
        s.stage({{"Kelvane.app", "new build"}});
        const StandInTools tools(s.root.path() / "tools");
        const auto line = c.in_bundle ? c.line : std::optional<up::Progress>(s.ready);
        const auto program = c.in_bundle ? s.program : s.root.path() / "bin" / "kelvane";
        EXPECT_EQ(s.exit_with(line, tools.tools, program), "") << c.name;
        EXPECT_EQ(s.mark(s.paths.bundle), "old build") << c.name;
        EXPECT_TRUE(tools.calls("ditto").empty()) << c.name;
        // The archive stays staged, as an exit that installs nothing must not use up the download.
        EXPECT_TRUE(fs::exists(s.archive)) << c.name;
    }
}

TEST(UpdateInstall, NextStartDeletesThePreviousCopy) {
    InstallScene s;
    s.stage({{"Kelvane.app", "new build"}});
    const StandInTools tools(s.root.path() / "tools");
    ASSERT_EQ(s.exit_with(s.ready, tools.tools), kInstalled);
    ASSERT_EQ(s.mark(s.paths.previous), "old build");
    ::testing::internal::CaptureStderr();
    // Dereferencing is fine because s.program lies inside Kelvane.app, so install finds a bundle.
    // Version and commit are those of the build just swapped in, as its own first start would pass
    // them.
    up::confirm_launch(s.home, "0.0.2", "c0ffee02", *up::install(s.program));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(s.paths.previous));
    EXPECT_EQ(s.mark(s.paths.bundle), "new build");
    // The record lands in the folder the build was staged in, because both are named after version
    // 0.0.2.
    EXPECT_EQ(read_file(s.staging / "launched"), "c0ffee02\n");
}

}  // namespace
}  // namespace arena_skarrow_update_install_test_file
