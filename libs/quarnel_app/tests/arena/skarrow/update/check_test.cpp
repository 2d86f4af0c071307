// The check half of the self-update against a loopback HTTPS channel served by the test, with the
// real downloader (/usr/bin/curl) and stand-in downloaders where the test needs to see its arguments.
#include "quarnel_app/arena/skarrow/update/check.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/arena/skarrow/update/file.hpp"
#include "quarnel_app/tests/arena/skarrow/update/bundle_fixture.hpp"
#include "quarnel_app/tests/arena/skarrow/update/https_server.hpp"
#include "quarnel_app/tests/arena/skarrow/update/signed_file.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace quarnel_app::skarrow::update {
namespace {

namespace fs = std::filesystem;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;
using quarnel_app_test::https::Framing;
using quarnel_app_test::https::Reply;
using quarnel_app_test::https::Server;
using update_fixture::write_script;

// A view, not a copy: the text must outlive the span. Passing a temporary works where the span is
// used up within the same expression.
std::span<const uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Turns a result into text, so that a table of cases can hold its expected outcome as one string.
std::string described(const std::expected<void, FetchError>& r) { return r ? "ok" : printed(r.error()); }

// The path of an Install is left out of the text, so tests that care where the archive lies
// compare the Progress value itself. Note is the one state left at the end, which is why it is
// fetched without a check.
std::string described(const Progress& p) {
    if (std::holds_alternative<Checking>(p)) return "checking";
    if (std::holds_alternative<Off>(p)) return "off";
    if (const auto* i = std::get_if<Install>(&p)) return "ready " + i->version + " " + i->commit;
    return "note: " + std::get<Note>(p).text;
}

// Replaces the downloader alone; the other tools keep their defaults.
Tools curl_at(Path curl) {
    Tools tools;
    tools.curl = std::move(curl);
    return tools;
}

// The built-in key is the default, so a test that expects an update file signed by the tests to be
// accepted must pass the test key.
UpdateSetup setup_with(Tools tools, const PublicKey& key = BUILT_IN_KEY, std::optional<Path> program = std::nullopt) {
    UpdateSetup setup;
    setup.tools = std::move(tools);
    setup.key = key;
    setup.program = std::move(program);
    return setup;
}

// A key pair that is not the one the check is given.
const update_test::TestKey& other_key() {
    // Built once, on first use, from a fixed seed, so each run signs with the same key.
    static const update_test::TestKey key = [] {
        std::array<uint8_t, crypto_sign_SEEDBYTES> seed{};
        seed.fill(0x77);
        return update_test::key_from_seed(seed);
    }();
    return key;
}

// A stand-in downloader: writes its arguments one per line to `args`, "partial" into the --output
// file, and exits with `status`.
Path recording_curl(const Path& folder, int status) {
    return write_script(folder / "curl",
                        "printf '%s\\n' \"$@\" > '" + (folder / "args").string() +
                            "'\n"
                            "while [ $# -gt 0 ]; do if [ \"$1\" = --output ]; then shift; printf partial > \"$1\"; fi; "
                            "shift; done\n"
                            "exit " +
                            std::to_string(status) + "\n");
}

TEST(UpdateFetch, HandsTheDownloaderItsArgumentsInOrder) {
    TempDir dir;
    Tools tools = curl_at(recording_curl(dir.path(), 0));
    // Neither folder exists yet, so fetch has to create them before the downloader can write its
    // output.
    const Path destination = dir.path() / "deep" / "er" / "file.txt";
    // The space in the URL must arrive inside a single argument; split into words, it would show
    // as an extra line in the log.
    ASSERT_EQ(described(fetch("https://updates.example:8443/x y", destination, 65536, tools)), "ok");
    // The limit given to fetch is passed on as --max-filesize, and "=https" restricts the
    // downloader to that one protocol. The URL comes last.
    EXPECT_EQ(slurp(dir.path() / "args"),
              "--fail\n--silent\n--show-error\n--connect-timeout\n20\n--max-time\n900\n--max-filesize\n65536\n--proto\n"
              "=https\n--output\n" +
                  destination.string() + "\nhttps://updates.example:8443/x y\n");
    EXPECT_EQ(slurp(destination), "partial");
}

TEST(UpdateFetch, FailuresBeforeAndOfTheDownloader) {
    TempDir dir;
    // An ordinary file stands where the third case needs a folder, so creating the destination's
    // parent must fail.
    spit(dir.path() / "a-file", "in the way");
    struct Case {
        const char* what;
        std::string url;
        Path destination;
        Tools tools;
        std::string expected;
        bool ran;  // whether the stand-in downloader was started
    };
    const Path stand_in = recording_curl(dir.path(), 0);
    const Case cases[] = {
        {"plain http", "http://127.0.0.1/u.txt", dir.path() / "u.txt", curl_at(stand_in), "Channel", false},
        {"no host", "https:///u.txt", dir.path() / "u.txt", curl_at(stand_in), "Channel", false},
        {"folder blocked by a file", "https://h/u.txt", dir.path() / "a-file" / "u.txt", curl_at(stand_in),
         "Io(\"Not a directory\")", false},
        {"no downloader", "https://h/u.txt", dir.path() / "u.txt", curl_at(dir.path() / "missing-curl"),
         "Io(\"No such file or directory\")", false},
        {"downloader fails", "https://h/u.txt", dir.path() / "u.txt", curl_at(recording_curl(dir.path() / "f", 22)),
         "Status(22)", true},
    };
    for (const Case& c : cases) {
        const Path args = c.tools.curl.parent_path() / "args";
        // Removes the log of an earlier case; otherwise that log would look like a start in this
        // one.
        fs::remove(args);
        EXPECT_EQ(described(fetch(c.url, c.destination, 100, c.tools)), c.expected) << c.what;
        EXPECT_EQ(fs::exists(args), c.ran) << c.what;
        // A failed download leaves no partial file behind.
        EXPECT_FALSE(fs::exists(c.destination)) << c.what;
    }
}

TEST(UpdateFetch, OverTheLimitFailsAndLeavesNoFileWhateverTheFraming) {
    Server server;
    TempDir dir;
    // Exactly 1000 bytes must pass and 1001 must fail, so the two bodies sit on either side of the
    // limit.
    const std::string limit_body(1000, 'k');
    const std::string over_body(1001, 'o');
    const std::string far_over(200000, 'f');
    struct Case {
        Reply reply;
        std::string expected;
    };
    // Status 63 means too large in both ways of finding out, so callers need not know whether curl
    // or fetch noticed. The others are curl's own: 18 for a transfer that ended early and 22 for
    // an HTTP error under --fail.
    const Case cases[] = {
        {{200, limit_body, Framing::Announced}, "ok"},
        {{200, limit_body, Framing::Unannounced}, "ok"},
        {{200, limit_body, Framing::Chunked}, "ok"},
        // The downloader refuses an announced size over the limit itself (its status 63) ...
        {{200, over_body, Framing::Announced}, "Status(63)"},
        // ... but takes a body without an announced size whole: fetch measures it.
        {{200, over_body, Framing::Unannounced}, "Status(63)"},
        {{200, far_over, Framing::Unannounced}, "Status(63)"},
        {{200, over_body, Framing::Chunked}, "Status(63)"},
        {{200, std::string(500, 'c'), Framing::CutShort}, "Status(18)"},
        {{404, limit_body, Framing::Announced}, "Status(22)"},
        {{500, "", Framing::Announced}, "Status(22)"},
    };
    // Each case gets its own path and file, so what one leaves behind cannot make another pass.
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "/f" + std::to_string(n++);
        server.serve(path, c.reply);
        const Path destination = dir.path() / (path.substr(1) + ".bin");
        // Default tools mean the real downloader, as the framing cases depend on how curl itself
        // behaves.
        const auto result = fetch(server.url(path), destination, 1000, Tools{});
        const std::string what = path + " " + std::to_string(c.reply.body.size()) + " bytes";
        EXPECT_EQ(described(result), c.expected) << what;
        if (result)
            EXPECT_EQ(slurp(destination), c.reply.body) << what;
        else
            EXPECT_FALSE(fs::exists(destination)) << what;
    }
}

TEST(UpdateFetch, RefusesAServerItDoesNotTrust) {
    Server server;
    server.serve("/u.txt", "body");
    TempDir dir;
    // Another trust anchor than the server's certificate: the downloader refuses the connection.
    const char* before = std::getenv("CURL_CA_BUNDLE");
    // Copied at once, because the pointer from getenv may no longer be valid after the variable is
    // set again.
    const std::string saved = before ? before : "";
    const Path other = dir.path() / "other.pem";
    {
        // This second server lives just long enough to lend its certificate; the copy remains for
        // the downloader to read.
        Server stranger;
        fs::copy_file(stranger.certificate(), other);
    }
    ::setenv("CURL_CA_BUNDLE", other.c_str(), 1);
    const auto result = fetch(server.url("/u.txt"), dir.path() / "u.txt", 100, Tools{});
    ::setenv("CURL_CA_BUNDLE", saved.c_str(), 1);
    // 60 is curl's status for a server certificate that it cannot verify.
    EXPECT_EQ(described(result), "Status(60)");
    EXPECT_FALSE(fs::exists(dir.path() / "u.txt"));
}

TEST(UpdateFetch, IntactWantsTheSizeAndTheLowercaseDigest) {
    // The bytes have no zero among them, so the literal can become a string without giving its
    // length.
    const std::string archive = "PK\x03\x04 an archive";
    const std::string digest = sha256_hex(bytes_of(archive));
    std::string upper = digest;
    // The cast to unsigned char is required: toupper has undefined behaviour for a negative char
    // value.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    struct Case {
        uint64_t size;
        std::string digest;
        std::string bytes;
        bool intact;
    };
    // An uppercase digest names the same bytes and is still refused, since the comparison is one
    // of text. In the third case the digest is right and just the size is off by one, so the size
    // is tested in its own right.
    const Case cases[] = {
        {archive.size(), digest, archive, true},
        {archive.size(), upper, archive, false},
        {archive.size() + 1, digest, archive, false},
        {archive.size(), digest, archive + "x", false},
        {archive.size(), sha256_hex(bytes_of("other")), archive, false},
    };
    for (const Case& c : cases) {
        const Artifact a{"windows", "zip", "-", c.size, c.digest, "https://h/a.zip"};
        EXPECT_EQ(intact(bytes_of(c.bytes), a), c.intact) << c.size << " " << c.digest;
    }
}

TEST(UpdateCheck, DecidesOnlyForANewerOtherBuildOfThisApplication) {
    auto artifact = [](std::string platform, std::string kind, std::string url) {
        return Artifact{std::move(platform), std::move(kind), "-", 10, std::string(64, 'a'), std::move(url)};
    };
    // The order matters: the first two entries each miss on one point, platform or kind, and of
    // the two that match, the earlier one must be taken.
    const std::vector<Artifact> usual = {artifact("linux", "zip", "https://h/l.zip"),
                                         artifact("windows", "tar", "https://h/w.tar"),
                                         artifact("windows", "zip", "https://h/first.zip"),
                                         artifact("windows", "zip", "https://h/second.zip")};
    struct Case {
        std::string bundle, version, commit, running_version;
        std::vector<Artifact> artifacts;
        std::string taken;  // the URL taken, or empty for "no newer build"
    };
    const std::string me(APP_IDENTIFIER);
    // The running commit is "c1" in all rows. An equal commit means the same build even at version
    // 9.0, while an equal version with another commit counts as newer. Versions compare by number,
    // so 1.10 is above 1.9, and 1.2-rc1 is below 1.2. If either version cannot be ordered, nothing
    // is taken.
    const Case cases[] = {
        {me, "1.3", "c2", "1.2", usual, "https://h/first.zip"},
        {me, "1.2", "c2", "1.2", usual, "https://h/first.zip"},  // same version, another build
        {me, "1.2", "c1", "1.2", usual, ""},                     // the running build itself
        {me, "9.0", "c1", "1.2", usual, ""},                     // same commit, whatever the version
        {me, "1.1", "c2", "1.2", usual, ""},                     // older
        {me, "1.2-rc1", "c2", "1.2", usual, ""},                 // a pre-release of the running release
        {me, "1.2", "c2", "1.2-rc1", usual, "https://h/first.zip"},
        {me, "1.10", "c2", "1.9", usual, "https://h/first.zip"},
        {me, "1.3", "c2", "dev", usual, ""},                     // the running version has no key
        {me, "next", "c2", "1.2", usual, ""},                    // the offered one has none
        {"org.other.app", "1.3", "c2", "1.2", usual, ""},
        {me, "1.3", "c2", "1.2", {usual[0], usual[1]}, ""},      // only another platform or kind
        {me, "1.3", "c2", "1.2", {}, ""},
    };
    for (const Case& c : cases) {
        const Update u{"Kelvane", c.bundle, c.version, c.commit, c.artifacts};
        const auto got = newer_artifact(u, APP_IDENTIFIER, c.running_version, "c1", PLATFORM);
        EXPECT_EQ(got ? got->url : "", c.taken) << c.bundle << " " << c.version << " " << c.commit << " over "
                                                << c.running_version;
    }
}

// A channel with one signed update file and its archive.
struct ChannelFixture {
    Server server;
    TempDir home;
    // The length is given because the archive holds zero bytes, which would end a plain C string.
    // It comes to 4 + 18 + 13 = 35 bytes.
    std::string archive = std::string("PK\x05\x06", 4) + std::string(18, '\0') + "kelvane 0.0.2";

    // Digest and size are parameters, so a test can sign a row that does not fit the archive that
    // is served.
    std::string artifact_row(std::string_view digest, uint64_t size, std::string_view path = "/a.zip",
                             std::string_view platform = "windows") const {
        return fmt::format("artifact {} zip - {} {} {}", platform, size, digest, server.url(path));
    }
    // The honest row: digest and size are taken from the archive itself.
    std::string row() const { return artifact_row(sha256_hex(bytes_of(archive)), archive.size()); }
    // Puts up the signed update file alone. The archive is served separately, so a test can
    // publish a build whose archive is absent or wrong.
    void publish(std::string_view version, std::string_view commit, const std::string& row) {
        server.serve("/tovrin-update.txt", update_test::signed_file(update_test::update_body(version, commit, row)));
    }
    // The running build is fixed at 0.0.1 with commit c1, so publishing 0.0.2 with c2 offers a
    // newer one. The test key is passed, so files signed with it are accepted.
    Progress run(const Tools& tools = {}) const {
        return check(server.url("/tovrin-update.txt"), "0.0.1", "c1", APP_IDENTIFIER, PLATFORM, home.path(),
                     update_test::test_key().pub, tools);
    }
    Path staged(std::string_view version) const { return home.path() / "updates" / version / "artifact.zip"; }
};

TEST(UpdateCheck, StagesANewerBuildAndReportsIt) {
    ChannelFixture ch;
    ch.server.serve("/a.zip", ch.archive);
    ch.publish("0.0.2", "c2", ch.row());
    const Progress report = ch.run();
    // Compared as a value and not as text, so that the path of the staged archive is checked too.
    EXPECT_EQ(report, Progress(Install{"0.0.2", "c2", ch.staged("0.0.2")}));
    EXPECT_EQ(slurp(ch.staged("0.0.2")), ch.archive);
    // The update file is kept byte for byte, signature included, beside the folders named after
    // versions.
    EXPECT_EQ(slurp(ch.home.path() / "updates" / "tovrin-update.txt"),
              update_test::signed_file(update_test::update_body("0.0.2", "c2", ch.row())));
    // Exactly two requests in this order: the archive is asked for after the update file has been
    // read.
    EXPECT_EQ(ch.server.requests(), (std::vector<std::string>{"/tovrin-update.txt", "/a.zip"}));
}

TEST(UpdateCheck, EveryWayToEndWithANote) {
    struct Case {
        const char* what;
        std::function<void(ChannelFixture&)> set_up;
        std::string note;
        bool archive_left = false;
    };
    auto digest_of = [](const std::string& s) { return sha256_hex(bytes_of(s)); };
    // The cases follow the order of the check: download and read the file, test its signature,
    // look for a newer build, form the folder name, then fetch and measure the archive. Version
    // 0.0.2-beta is newer than 0.0.1, so it gets as far as the folder name and is refused there.
    const Case cases[] = {
        {"no update file", [](ChannelFixture&) {}, "the update file did not come down: Status(22)"},
        {"update file over 64 KiB, unannounced",
         [](ChannelFixture& c) {
             // 65537 is one byte over 64 KiB. With no size announced the downloader cannot refuse
             // it beforehand, so fetch has to measure the body.
             c.server.serve("/tovrin-update.txt", Reply{200, std::string(65537, '#'), Framing::Unannounced});
         },
         "the update file did not come down: Status(63)"},
        {"not UTF-8",
         [](ChannelFixture& c) { c.server.serve("/tovrin-update.txt", "tovrin-update 1\n\xff\xfe\n"); },
         "the update file did not read"},
        {"signed by another key",
         [](ChannelFixture& c) {
             // The body is one that would be accepted under the right key, so the signature is the
             // sole reason for the refusal.
             const std::string body = update_test::update_body("0.0.2", "c2", c.row());
             c.server.serve("/tovrin-update.txt", update_test::signed_file(body, other_key()));
         },
         "the update file was refused: Untrusted(BadSignature)"},
        {"same commit", [](ChannelFixture& c) { c.publish("0.0.2", "c1", c.row()); }, "no newer build"},
        {"older", [](ChannelFixture& c) { c.publish("0.0.0", "c2", c.row()); }, "no newer build"},
        {"another platform only",
         [&](ChannelFixture& c) { c.publish("0.0.2", "c2", c.artifact_row(digest_of(c.archive), c.archive.size(), "/a.zip", "linux")); },
         "no newer build"},
        {"pre-release names no folder", [](ChannelFixture& c) { c.publish("0.0.2-beta", "c2", c.row()); }, "Name"},
        {"no archive", [](ChannelFixture& c) { c.publish("0.0.2", "c2", c.row()); }, "the artifact did not come down: Status(22)"},
        {"archive one byte longer",
         [](ChannelFixture& c) {
             c.publish("0.0.2", "c2", c.row());
             // One extra byte does not end in Status(63), so the limit set for the download leaves
             // some room above the named size. It is the later comparison with the row that
             // refuses this archive.
             c.server.serve("/a.zip", c.archive + "!");
         },
         "the artifact is not what the file named"},
        {"archive far longer, unannounced",
         [](ChannelFixture& c) {
             c.publish("0.0.2", "c2", c.row());
             // 100000 extra bytes go beyond that room, so here the download itself fails and no
             // comparison takes place.
             c.server.serve("/a.zip", Reply{200, c.archive + std::string(100000, '!'), Framing::Unannounced});
         },
         "the artifact did not come down: Status(63)"},
        {"archive cut short",
         [](ChannelFixture& c) {
             c.publish("0.0.2", "c2", c.row());
             c.server.serve("/a.zip", Reply{200, c.archive.substr(0, 20), Framing::CutShort});
         },
         "the artifact did not come down: Status(18)"},
        {"uppercase digest",
         [&](ChannelFixture& c) {
             // The row is signed and the archive is the right one; the letter case of the digest
             // is the one thing out of place, and it is enough for a refusal.
             std::string upper = digest_of(c.archive);
             for (char& x : upper) x = static_cast<char>(std::toupper(static_cast<unsigned char>(x)));
             c.publish("0.0.2", "c2", c.artifact_row(upper, c.archive.size()));
             c.server.serve("/a.zip", c.archive);
         },
         "the artifact is not what the file named"},
        {"another archive of the same size",
         [](ChannelFixture& c) {
             c.publish("0.0.2", "c2", c.row());
             std::string other = c.archive;
             // Changes the last byte from 2 to 3. The size stays the same, so just the digest can
             // tell the two archives apart.
             other.back() = '3';
             c.server.serve("/a.zip", other);
         },
         "the artifact is not what the file named"},
    };
    for (const Case& c : cases) {
        // A new server and home folder for each case, so an archive staged by one cannot be found
        // by the next.
        ChannelFixture ch;
        c.set_up(ch);
        EXPECT_EQ(described(ch.run()), "note: " + c.note) << c.what;
        // No failed or refused download leaves an archive behind.
        EXPECT_FALSE(fs::exists(ch.staged("0.0.2"))) << c.what;
    }
}

TEST(UpdateCheck, OffWithoutAChannelAndTheDownloaderNeverStartedForPlainHttp) {
    TempDir dir;
    const Tools tools = curl_at(recording_curl(dir.path(), 0));
    // An empty URL gives Off, a state of its own, and not a note: having no channel is not a
    // failed check.
    EXPECT_EQ(check("", "0.0.1", "c1", APP_IDENTIFIER, PLATFORM, dir.path(), update_test::test_key().pub, tools),
              Progress(Off{}));
    EXPECT_EQ(described(check("http://127.0.0.1/tovrin-update.txt", "0.0.1", "c1", APP_IDENTIFIER, PLATFORM, dir.path(),
                              update_test::test_key().pub, tools)),
              "note: the update file did not come down: Channel");
    EXPECT_FALSE(fs::exists(dir.path() / "args"));
    // The contrast to plain http: this URL passes the channel test, so the check goes on and fails
    // on the missing program.
    EXPECT_EQ(described(check("https://127.0.0.1/tovrin-update.txt", "0.0.1", "c1", APP_IDENTIFIER, PLATFORM, dir.path(),
                              update_test::test_key().pub, curl_at(dir.path() / "no-curl"))),
              "note: the update file did not come down: Io(\"No such file or directory\")");
}

// ---- the per-frame poll ----

struct Polled {
    UpdateLine line{Checking{}, std::make_shared<ReportChannel>()};
    // Begins at zero, so a changed tick of 0 later means that the line was never marked as
    // changed.
    engine::ResourceTicks ticks{};
    std::string stderr_text;

    // Each poll passes its own tick, with the one before it as the last run, and captures what was
    // printed during that poll alone.
    void poll(engine::Tick now) {
        ::testing::internal::CaptureStderr();
        poll_line(engine::Option<engine::ResMut<UpdateLine>>(engine::ResMut<UpdateLine>(&line, &ticks, now - 1, now)));
        stderr_text = ::testing::internal::GetCapturedStderr();
    }
    // Puts a report in the queue under its lock, so a test can play the sender's part without
    // starting a thread.
    void send(Progress p) {
        std::lock_guard guard(line.channel->lock);
        line.channel->waiting.push_back(std::move(p));
    }
};

TEST(UpdatePoll, TakesWaitingReportsAndAnnouncesOnlyAReadyOne) {
    Polled p;
    p.poll(5);
    EXPECT_EQ(p.line.state, Progress(Checking{}));
    // Polling an empty queue must not mark the line as changed, or systems that watch it for
    // changes would see one on each poll.
    EXPECT_EQ(p.ticks.changed, 0u) << "nothing arrived, nothing changed";
    EXPECT_EQ(p.stderr_text, "");

    p.send(Note{"no newer build"});
    p.poll(6);
    EXPECT_EQ(p.line.state, Progress(Note{"no newer build"}));
    // The tick of this poll, not of an earlier one: the arrival of a note counts as a change even
    // though nothing is printed for it.
    EXPECT_EQ(p.ticks.changed, 6u);
    EXPECT_EQ(p.stderr_text, "");

    p.send(Install{"0.0.2", "c2", "/h/updates/0.0.2/artifact.zip"});
    p.poll(7);
    EXPECT_EQ(p.line.state, Progress(Install{"0.0.2", "c2", "/h/updates/0.0.2/artifact.zip"}));
    // Of the two reports sent, this is the one that prints. The text names the version but not the
    // commit or the path.
    EXPECT_EQ(p.stderr_text, "update: 0.0.2 is ready — it installs when you quit.\n");
    // Reports are taken out of the queue, so the next poll cannot announce the same build again.
    EXPECT_TRUE(p.line.channel->waiting.empty());

    // Without the resource nothing happens.
    poll_line(engine::Option<engine::ResMut<UpdateLine>>());
}

// ---- start-up ----

// Waits until the check thread has sent its report (or 60 s have passed).
bool wait_for_report(const UpdateLine& line) {
    for (int i = 0; i < 6000; ++i) {
        {
            // The guard ends with the inner block, before the sleep; held any longer, it would
            // keep the check thread from sending.
            std::lock_guard guard(line.channel->lock);
            // Waits for the sender to be finished and not for a report to appear, so one poll
            // afterwards is enough to get the final state.
            if (line.channel->sender_gone) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Polls the line once by hand, as no schedule runs in these worlds, and returns a copy of its
// state. The line must exist, so callers check that start_check made one.
Progress polled_state(engine::World& world) {
    UpdateLine* line = world.res_mut<UpdateLine>();
    engine::ResourceTicks ticks{};
    poll_line(engine::Option<engine::ResMut<UpdateLine>>(engine::ResMut<UpdateLine>(line, &ticks, 0, 1)));
    return line->state;
}

TEST(UpdateStartup, StartsNoCheckWithoutAUsableChannel) {
    TempDir dir;
    const std::string not_utf8 = "https://h/\xff";
    // Unset, empty and unreadable as UTF-8 must all behave alike: no line, no thread to wait for
    // and no folder.
    const std::optional<std::string> urls[] = {std::nullopt, std::string(""), not_utf8};
    for (const auto& url : urls) {
        // An optional, so that either branch can build the environment and it still lasts until
        // the end of the iteration.
        std::optional<engine::env::ScopedEnv> env;
        if (url)
            env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{{"QUARNEL_UPDATE_URL", *url}});
        else
            env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{});
        engine::World world;
        // Must come after the environment is in place, since the channel's URL is taken from there
        // and not from an argument.
        start_check(world, dir.path(), "0.0.1", "c1", UpdateSetup{});
        EXPECT_FALSE(world.has_resource<UpdateLine>()) << (url ? *url : "unset");
    }
    // Checked after all three rounds, since none of them may leave a folder behind.
    EXPECT_FALSE(fs::exists(dir.path() / "updates"));
}

TEST(UpdateStartup, ChecksOnAThreadNamedForItAndReportsThroughTheLine) {
    TempDir dir;
    // A downloader that takes a moment, so the thread can be seen by its name.
    const Path slow = write_script(dir.path() / "slow-curl", "sleep 1\nexit 7\n");
    engine::env::ScopedEnv env{{"QUARNEL_UPDATE_URL", "https://127.0.0.1/tovrin-update.txt"}};
    engine::World world;
    start_check(world, dir.path(), "0.0.1", "c1", setup_with(curl_at(slow)));
    ASSERT_TRUE(world.has_resource<UpdateLine>());
    // Holds even if the thread has already finished, because a report waits in the channel until a
    // poll moves it into the state.
    EXPECT_EQ(world.res<UpdateLine>()->state, Progress(Checking{}));
    bool named = false;
    for (int i = 0; i < 100 && !named; ++i) {
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            // The kernel ends the comm file with a newline, hence the one in the comparison. It
            // keeps at most 15 characters of a thread name, and this one has 12.
            if (slurp(task.path() / "comm") == "update-check\n") named = true;
        }
        if (!named) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(named);
    // An assertion, because polling before the thread has reported would still show the checking
    // state.
    ASSERT_TRUE(wait_for_report(*world.res<UpdateLine>()));
    // 7 is the exit status from the script above, carried unchanged from the thread into the note.
    EXPECT_EQ(described(polled_state(world)), "note: the update file did not come down: Status(7)");
}

TEST(UpdateStartup, AStartedCheckStagesTheChannelsBuild) {
    ChannelFixture ch;
    ch.server.serve("/a.zip", ch.archive);
    ch.publish("0.0.2", "c2", ch.row());
    const std::string url = ch.server.url("/tovrin-update.txt");
    engine::env::ScopedEnv env{{"QUARNEL_UPDATE_URL", url}};
    engine::World world;
    start_check(world, ch.home.path(), "0.0.1", "c1", setup_with(Tools{}, update_test::test_key().pub));
    ASSERT_TRUE(world.has_resource<UpdateLine>());
    ASSERT_TRUE(wait_for_report(*world.res<UpdateLine>()));
    ::testing::internal::CaptureStderr();
    // The capture surrounds the poll and not the thread, because it is the poll that prints the
    // announcement.
    const Progress state = polled_state(world);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "update: 0.0.2 is ready — it installs when you quit.\n");
    EXPECT_EQ(state, Progress(Install{"0.0.2", "c2", ch.staged("0.0.2")}));

    // With the built-in key the same file is refused.
    engine::World other;
    // The URL, the home folder and the file served are the same; only the key differs. The archive
    // staged a moment ago does not help, since the signature is tested first.
    start_check(other, ch.home.path(), "0.0.1", "c1", UpdateSetup{});
    ASSERT_TRUE(wait_for_report(*other.res<UpdateLine>()));
    EXPECT_EQ(described(polled_state(other)), "note: the update file was refused: Untrusted(BadSignature)");
}

TEST(UpdateStartup, NothingOutsideABundleOrWithoutADataFolder) {
    TempDir dir;
    // The shape startup looks for: the program sits in Contents/MacOS below a folder whose name
    // ends in .app.
    const Path bundle_program = dir.path() / "Kelvane.app" / "Contents" / "MacOS" / "kelvane";
    struct Case {
        const char* what;
        Path program;
        bool capture;  // a capture run has no data folder
    };
    // The first path is the same but for the missing ".app", so the folder's name alone decides.
    // The second is a proper bundle, and there the capture variable is what stops the check.
    const Case cases[] = {
        {"not in a bundle", dir.path() / "Kelvane" / "Contents" / "MacOS" / "kelvane", false},
        {"no data folder", bundle_program, true},
    };
    for (const Case& c : cases) {
        const std::string home = (dir.path() / "home").string();
        // A usable URL is set in both cases, so a missing channel cannot be the reason that
        // nothing starts.
        std::vector<std::pair<std::string, std::string>> vars = {{"QUARNEL_HOME", home},
                                                                 {"QUARNEL_UPDATE_URL", "https://127.0.0.1/u.txt"}};
        if (c.capture) vars.emplace_back("QUARNEL_CAPTURE", "1");
        engine::env::ScopedEnv env(vars);
        engine::World world;
        // The setup goes in as a resource before startup is called, which is how the test hands it
        // a chosen program path and the recording downloader.
        world.insert_resource(setup_with(curl_at(recording_curl(dir.path(), 0)), BUILT_IN_KEY, c.program));
        quarnel_world::build_id::BuildId build;
        build.version = "0.0.1";
        build.commit = "c1";
        startup(build, world);
        // Three separate traces are checked: no line in the world, no updates folder in the home,
        // and no log from the downloader.
        EXPECT_FALSE(world.has_resource<UpdateLine>()) << c.what;
        EXPECT_FALSE(fs::exists(dir.path() / "home" / "updates")) << c.what << ": no launch record";
        EXPECT_FALSE(fs::exists(dir.path() / "args")) << c.what;
    }
}

}  // namespace
}  // namespace quarnel_app::skarrow::update
