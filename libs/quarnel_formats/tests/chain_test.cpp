// The patch chain: mount order, which archive serves a name, delete markers, listing, and the
// errors of a folder that cannot be mounted.
#include <gtest/gtest.h>

#include "quarnel_formats/chain.hpp"
#include "tests/fixtures/memory_chain.hpp"

// The fixtures name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using quarnel_fixtures::MemoryChain;
using quarnel_fixtures::text_bytes;
using quarnel_formats::chain::Chain;
using quarnel_formats::chain::mount_order;

using Names = std::vector<std::string>;

// mount_order works on names alone, so no archive is needed here. A later position in its result
// means a higher priority, which the chain tests below rely on.
TEST(ChainMountOrder, BaseArchivesThenPatchesThenSpeech2) {
    struct Case {
        Names listed;
        Names mounted;
    };
    // In the first case the names come in reverse and keep their own spelling in the result, so
    // matching ignores case without rewriting. In the second, terrain goes before model against
    // both the alphabet and the listing, and other.MPQ, patch-10.MPQ and patch-.MPQ are dropped: a
    // patch suffix is exactly one character. The accented letter is two bytes long yet counts as
    // one character, and sorts after 9 and a.
    const std::vector<Case> cases = {
        {{"PATCH-2.MPQ", "Patch.MPQ", "DBC.MPQ"}, {"DBC.MPQ", "Patch.MPQ", "PATCH-2.MPQ"}},
        {{"speech2.MPQ", "patch-a.MPQ", "patch-10.MPQ", "patch-9.MPQ", "model.MPQ", "patch.MPQ", "dbc.MPQ",
          "other.MPQ", "patch-\xC3\xA9.MPQ", "patch-.MPQ", "terrain.MPQ"},
         {"dbc.MPQ", "terrain.MPQ", "model.MPQ", "patch.MPQ", "patch-9.MPQ", "patch-a.MPQ", "patch-\xC3\xA9.MPQ",
          "speech2.MPQ"}},
        // Two spellings of one base name: the first by bytes is used; patch letters that differ only
        // in case keep their listed order.
        {{"dbc.MPQ", "DBC.mpq", "patch-a.MPQ", "patch-A.MPQ"}, {"DBC.mpq", "patch-A.MPQ", "patch-a.MPQ"}},
        {{"readme.txt", "Game.exe"}, {}},
    };
    // Whole lists are compared, so a name that should have been dropped fails the case just as a
    // wrong order does.
    for (const auto& c : cases) EXPECT_EQ(mount_order(c.listed), c.mounted);
}

TEST(Chain, LastArchiveWithAnEntryDecides) {
    MemoryChain data;
    data.archive("dbc.MPQ", {{"DBFilesClient\\Spell.dbc", text_bytes("base")}, {"DBFilesClient\\Item.dbc", text_bytes("item")}})
        .archive("patch.MPQ", {{"DBFilesClient\\Spell.dbc", text_bytes("patched")}})
        .archive_files("patch-2.MPQ", {{.name = "DBFilesClient\\Item.dbc", .delete_marker = true}});
    // The directory is in place before the chain is asked for, and its name would fit a patch. The
    // count of 3 below shows that it was passed over.
    std::filesystem::create_directories(data.folder() / "patch-3.MPQ");  // a folder is not an archive
    const Chain& chain = data.chain();
    ASSERT_EQ(chain.archives().size(), 3u);

    // The query differs from the stored name in case and in its slash, so this read also proves
    // that lookups fold both.
    auto spell = chain.read("dbfilesclient/SPELL.DBC");
    ASSERT_TRUE(spell) << spell.error().to_string();
    EXPECT_EQ(*spell, text_bytes("patched"));
    EXPECT_EQ(chain.find_file_archive("DBFilesClient\\Spell.dbc"), data.path_of("patch.MPQ"));

    // The marker in patch-2 hides the file although dbc.MPQ still holds it.
    auto item = chain.read("DBFilesClient\\Item.dbc");
    // The read must fail and not fall back to the older copy. The error repeats the name and tells
    // which archive holds the marker.
    ASSERT_FALSE(item);
    EXPECT_EQ(item.error().to_string(), "file deleted from patch chain: DBFilesClient\\Item.dbc (tombstoned by " +
                                            data.path_of("patch-2.MPQ").string() + ")");
    EXPECT_FALSE(chain.contains("DBFilesClient\\Item.dbc"));
    EXPECT_TRUE(chain.contains("DBFilesClient\\Spell.dbc"));
    // contains and find_file_archive answer different questions: the first says no for a deleted
    // name, while the second still returns the archive whose entry decided it, here the one with
    // the marker.
    EXPECT_EQ(chain.find_file_archive("DBFilesClient\\Item.dbc"), data.path_of("patch-2.MPQ"));

    // A name that no archive holds gets its own message and no deciding archive, so a caller can
    // tell absence from deletion.
    auto missing = chain.read("DBFilesClient\\Nope.dbc");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().to_string(), "file not in patch chain: DBFilesClient\\Nope.dbc");
    EXPECT_FALSE(chain.find_file_archive("DBFilesClient\\Nope.dbc"));

    auto served = chain.archive_for("DBFilesClient\\Spell.dbc");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->path(), data.path_of("patch.MPQ"));
}

TEST(Chain, AnEntryWithoutTheExistsFlagStillDecides) {
    MemoryChain data;
    // Both patch entries set their flags by hand to leave the exists flag out: one is an ordinary
    // entry with data, the other a delete marker.
    data.archive("dbc.MPQ", {{"DBFilesClient\\Spell.dbc", text_bytes("base")}, {"DBFilesClient\\Item.dbc", text_bytes("item")}})
        .archive_files("patch.MPQ", {{.name = "DBFilesClient\\Spell.dbc", .data = text_bytes("dead"), .flags = 0x00000200u},
                                     {.name = "DBFilesClient\\Item.dbc", .delete_marker = true, .flags = 0x02000000u}});
    const Chain& chain = data.chain();

    // The dead entry in patch.MPQ serves the name, and reading it fails there; the base copy is hidden.
    EXPECT_TRUE(chain.contains("DBFilesClient\\Spell.dbc"));
    // Having an entry is what decides, not whether it can be read. Skipping the dead entry would
    // bring back the base copy that the patch has replaced.
    EXPECT_EQ(chain.find_file_archive("DBFilesClient\\Spell.dbc"), data.path_of("patch.MPQ"));
    auto served = chain.archive_for("DBFilesClient\\Spell.dbc");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->path(), data.path_of("patch.MPQ"));
    auto dead = chain.read("DBFilesClient\\Spell.dbc");
    ASSERT_FALSE(dead);
    // Just the start of the text is compared: the name and the archive come from the chain, and
    // the cause that follows is left open.
    EXPECT_TRUE(dead.error().to_string().starts_with(
        "reading DBFilesClient\\Spell.dbc from " + data.path_of("patch.MPQ").string()))
        << dead.error().to_string();

    // A delete marker without the exists flag still hides the file.
    EXPECT_FALSE(chain.contains("DBFilesClient\\Item.dbc"));
    auto deleted = chain.read("DBFilesClient\\Item.dbc");
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().to_string(), "file deleted from patch chain: DBFilesClient\\Item.dbc (tombstoned by " +
                                               data.path_of("patch.MPQ").string() + ")");
}

TEST(Chain, Speech2OverridesEveryPatch) {
    MemoryChain data;
    // The archives are added in the order speech2, patch-9, speech, so the result cannot come from
    // the order of creation; it comes from the mount order, where speech2 is last.
    data.archive("speech2.MPQ", {{"Sound\\a.wav", text_bytes("speech2")}})
        .archive("patch-9.MPQ", {{"Sound\\a.wav", text_bytes("patch-9")}})
        .archive("speech.MPQ", {{"Sound\\a.wav", text_bytes("speech")}});
    auto bytes = data.chain().read("Sound\\a.wav");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, text_bytes("speech2"));
}

TEST(Chain, FailsWholeWhenOneArchiveDoesNotOpen) {
    MemoryChain data;
    // dbc.MPQ is a good archive, yet the open fails as a whole. A chain that quietly lacked
    // model.MPQ would serve older files or none under its names.
    data.archive("dbc.MPQ", {{"a", text_bytes("a")}}).raw_file("model.MPQ", text_bytes("not an archive at all"));
    auto chain = data.open();
    ASSERT_FALSE(chain);
    EXPECT_EQ(chain.error().to_string(),
              "opening " + data.path_of("model.MPQ").string() + ": not an MPQ archive (no header signature found)");

    // A folder that exists but holds no archive with a known name is an error too, not an empty
    // chain.
    MemoryChain nothing;
    nothing.raw_file("readme.txt", text_bytes("hi"));
    auto none = nothing.open();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().to_string(), "no known vanilla MPQs found in " + nothing.folder().string());

    // The end of the expected text is the system's own message for a missing file, passed on
    // behind the path.
    auto absent = Chain::open("/nonexistent/quarnel/x.MPQ");
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().to_string(), "opening MPQ /nonexistent/quarnel/x.MPQ: io: No such file or directory");
}

TEST(Chain, ArchivePathMountsAlone) {
    MemoryChain data;
    data.archive("custom.MPQ", {{"Interface\\Icons\\x.blp", text_bytes("icon")}});
    // Given the path of an archive, open mounts that file by itself, so its name need not be one
    // that mount_order would accept.
    auto chain = Chain::open(data.path_of("custom.MPQ"));
    ASSERT_TRUE(chain) << chain.error().to_string();
    auto bytes = chain->read("INTERFACE/ICONS/X.BLP");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, text_bytes("icon"));
}

TEST(Chain, ReadErrorNamesTheNameAndTheArchive) {
    MemoryChain data;
    // The entry claims 100000 stored bytes but holds 3. The chain still opens, because the size is
    // checked when the entry is read.
    data.archive_files("dbc.MPQ", std::vector<quarnel_fixtures::MpqFile>{{.name = "bad", .data = text_bytes("abc"), .storage = quarnel_fixtures::MpqStorage::Plain, .file_size = 100000}});
    auto bytes = data.chain().read("bad");
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().to_string(), "reading bad from " + data.path_of("dbc.MPQ").string() +
                                             ": corrupt archive: bad: stored size (100000) larger than the archive");
    EXPECT_TRUE(data.chain().contains("bad"));  // the chain stays usable
}

TEST(Chain, ListsServedNamesOnceInListfileOrder) {
    MemoryChain data;
    data.archive_files("dbc.MPQ", std::vector<quarnel_fixtures::MpqFile>{
                                {.name = "(listfile)", .data = text_bytes("Data\\A.txt;Data\\b.txt\r\n  Data/Gone.txt \n\nData\\missing.txt\n")},
                                {.name = "Data\\A.txt", .data = text_bytes("aaaa")},
                                {.name = "Data\\b.txt", .data = text_bytes("b")},
                                {.name = "Data\\Gone.txt", .data = text_bytes("gone")}})
        .archive_files("patch.MPQ", std::vector<quarnel_fixtures::MpqFile>{
                                  {.name = "(listfile)", .data = text_bytes("data\\a.TXT\nData\\New.txt\nData\\Gone.txt")},
                                  {.name = "Data\\A.txt", .data = text_bytes("patched a")},
                                  {.name = "Data\\New.txt", .data = text_bytes("new")},
                                  {.name = "Data\\Gone.txt", .delete_marker = true}});
    // Listfile names are split at semicolons and line ends and trimmed of spaces, and blank ones
    // are skipped. Data\missing.txt has no entry and Data\Gone.txt is deleted by the patch, so
    // neither is listed. Data\A.txt keeps the spelling and place of its first mention but has the
    // size of the patched copy: 9 bytes for "patched a", not 4. The listfile itself does not
    // appear.
    const auto list = data.chain().list();
    std::vector<std::pair<std::string, uint64_t>> got;
    for (const auto& e : list) got.emplace_back(e.name, e.size);
    const std::vector<std::pair<std::string, uint64_t>> want = {
        {"Data\\A.txt", 9}, {"Data\\b.txt", 1}, {"Data\\New.txt", 3}};
    EXPECT_EQ(got, want);
}

}  // namespace
