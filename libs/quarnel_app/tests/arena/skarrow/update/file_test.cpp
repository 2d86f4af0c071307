/*
 * Checks how update files are verified and parsed, and how versions, channels, staging folders and
 * digests are handled. The signature tests decode hex text with local helpers and hand the bytes
 * to signature_verifies, while the parsing tests build a body, sign it with signed_file and pass
 * it to verify_and_parse together with a public key. Refusals are compared in printed form, which
 * pins their wording as well as their kind. The digest tests lean on each other: sha256_hex is
 * held to fixed values, and sha256_of_file is then compared with sha256_hex.
 */
#include "quarnel_app/arena/skarrow/update/file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/arena/skarrow/update/signed_file.hpp"

namespace quarnel_app::skarrow::update {
namespace {

using update_test::signed_file;
using update_test::test_key;
using update_test::update_body;

// Takes two digits at a time, so "af82" gives the bytes 0xaf and 0x82, and an odd last digit is
// dropped. std::stoi throws when a pair does not start with a hex digit, which ends the test with
// an error.
std::vector<uint8_t> unhex(std::string_view text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

// The text must not decode to more bytes than PublicKey holds, because std::copy does not check
// the destination. A shorter text leaves the remaining bytes zero.
PublicKey key_of(std::string_view text) {
    PublicKey key{};
    const auto bytes = unhex(text);
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

// The signature must decode to at least 64 bytes: the fixed-size span takes that length on trust
// and would otherwise reach past the vector. Tampered signatures therefore change digits and keep
// the length.
bool verifies(std::string_view message_hex, std::string_view signature_hex, const PublicKey& key) {
    const auto message = unhex(message_hex);
    const auto signature = unhex(signature_hex);
    return signature_verifies(message, std::span<const uint8_t, 64>(signature.data(), 64), key);
}

constexpr std::string_view kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
// Has no line feed at its end, so a test can lengthen the last column by appending text to it.
const std::string kArtifact = std::string("artifact windows zip - 1234 ") + std::string(kDigest) + " https://dl.example/k.zip";

// The first three vectors of RFC 8032 section 7.1 verify; each fails once a byte of it changes.
TEST(UpdateSignature, Rfc8032VectorsVerifyAndTamperedOnesDoNot) {
    struct Vector {
        std::string_view key, message, signature;
    };
    const Vector vectors[] = {
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
        {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
    };
    for (const auto& v : vectors) {
        const PublicKey key = key_of(v.key);
        EXPECT_TRUE(verifies(v.message, v.signature, key)) << v.message;
        std::string bent(v.signature);
        // Digit 10 is the upper half of byte 5, inside the first 32 bytes of the signature.
        // Choosing between '0' and '1' guarantees a change whatever digit was there; in the first
        // vector '6' becomes '0'.
        bent[10] = bent[10] == '0' ? '1' : '0';
        EXPECT_FALSE(verifies(v.message, bent, key)) << v.message;
        // None of the vectors signs the single byte ff, so here the signature and key are intact
        // and the message alone is wrong.
        EXPECT_FALSE(verifies("ff", v.signature, key)) << v.message;
    }
}

// What a lax verifier accepts and the strict form refuses.
TEST(UpdateSignature, StrictFormRefusesSmallOrderAndNonCanonicalEncodings) {
    // The identity as key and as R with S = 0 satisfies the verification equation for every message.
    const std::string identity = "0100000000000000000000000000000000000000000000000000000000000000";
    // 64 zero digits are the 32 bytes of S; put after the identity as R they make a signature of
    // full length.
    const std::string zero(64, '0');
    EXPECT_FALSE(verifies("", identity + zero, key_of(identity)));
    EXPECT_FALSE(verifies("616263", identity + zero, key_of(identity)));

    // Vector 1 with S + L in place of S: the same scalar, not reduced below the group order.
    const std::string_view key = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
    const std::string sig =
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b";
    auto bytes = unhex(sig);
    const auto order = unhex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    // Adds two 32-byte little-endian numbers in place; S is the second half of the signature,
    // hence the offset of 32. The first step is 0x5f + 0xed = 0x14c, which stores 0x4c and carries
    // 1.
    unsigned carry = 0;
    for (size_t i = 0; i < 32; ++i) {
        const unsigned sum = bytes[32 + i] + order[i] + carry;
        bytes[32 + i] = static_cast<uint8_t>(sum);
        carry = sum >> 8;
    }
    // A carry left over would mean that S + L did not fit in 32 bytes, and the refusal below would
    // then be about some other number. The top bytes give 0x0b + 0x10 = 0x1b, so it fits.
    ASSERT_EQ(carry, 0u);
    EXPECT_FALSE(verifies("", update_test::hex(bytes.data(), bytes.size()), key_of(key)));
}

TEST(UpdateFile, ReadsASignedFile) {
    // The extra rows cover what the reader tolerates: an unknown row, an empty line, a size with a
    // plus sign and a second version row.
    const std::string body = update_body("1.4.2", "abc123", kArtifact + " two words") + "unknown row here\n\n" +
                             "artifact linux tar x +7 " + std::string(kDigest) + " https://h:8443/x\nversion 1.5\n";
    const auto update = verify_and_parse(signed_file(body), test_key().pub);
    ASSERT_TRUE(update) << printed(update.error());
    EXPECT_EQ(update->name, "Kelvane");
    EXPECT_EQ(update->bundle, APP_IDENTIFIER);
    EXPECT_EQ(update->version, "1.5");  // a later row replaces an earlier one
    EXPECT_EQ(update->commit, "abc123");
    ASSERT_EQ(update->artifacts.size(), 2u);
    // The address is the last column and takes the rest of the row, so the spaces in " two words"
    // stay part of it.
    EXPECT_EQ(update->artifacts[0], (Artifact{"windows", "zip", "-", 1234, std::string(kDigest),
                                              "https://dl.example/k.zip two words"}));
    EXPECT_EQ(update->artifacts[1].size, 7u);
    // Without the final line feed, and with carriage returns inside the body, it reads the same.
    const std::string crlf = "tovrin-update 0\r\nname n\r\nbundle b\r\nversion 1\r\ncommit c\r\n";
    // Expecting the commit "c" below shows that the carriage return is taken off the value. The
    // body also has format number 0, which is accepted, and no artifact rows.
    std::string file = signed_file(crlf);
    file.pop_back();
    const auto plain = verify_and_parse(file, test_key().pub);
    ASSERT_TRUE(plain) << printed(plain.error());
    EXPECT_EQ(plain->commit, "c");
}

TEST(UpdateFile, RefusalsAndTheirPrintedForms) {
    const std::string good = update_body("1.0", "c1", kArtifact);
    const auto signed_body = [](const std::string& body) { return signed_file(body); };
    std::string crlf_signature = signed_file(good);
    // Puts the carriage return before the final line feed, so the signature row ends in "\r\n".
    // That is refused as BadRow, although the same ending is fine in body rows.
    crlf_signature.insert(crlf_signature.size() - 1, "\r");
    std::string other_key = signed_file(good);
    // Changes the last digit of the signature, which stands just before the final line feed. The
    // row is still well-formed hex, so the refusal is BadSignature and not BadRow.
    other_key[other_key.size() - 2] = other_key[other_key.size() - 2] == '0' ? '1' : '0';
    struct Case {
        std::string file;
        std::string printed;
    };
    // The first cases fail at the signature row; the signed ones get past it and fail on their
    // content. A plus sign is refused in the format number though it is accepted in an artifact
    // size. The last three append one bad row to a good body, so only that row can be the cause:
    // an http address, a size of 0, and a digest one digit short.
    const Case cases[] = {
        {good, "Untrusted(Unsigned)"},
        {good + "ed25519" + std::string(128, 'a'), "Untrusted(Unsigned)"},
        {good + "ed25519 " + std::string(126, 'a') + "\n", "Untrusted(BadRow)"},
        {good + "ed25519 " + std::string(127, 'a') + "g\n", "Untrusted(BadRow)"},
        {crlf_signature, "Untrusted(BadRow)"},
        {other_key, "Untrusted(BadSignature)"},
        {signed_body("Tovrin-update 1\nname n\n"), "NotAnUpdate"},
        {signed_body("tovrin-update\nname n\n"), "NotAnUpdate"},
        {signed_body("tovrin-update 256\n"), "NotAnUpdate"},
        {signed_body("tovrin-update +1\nname n\nbundle b\nversion 1\ncommit c\n"), "NotAnUpdate"},
        {signed_body(""), "NotAnUpdate"},
        {signed_body("tovrin-update 2\n"), "TooNew(2)"},
        {signed_body("tovrin-update 1\nversion\n"), "ShortRow(\"version\")"},
        {signed_body("tovrin-update 1\nartifact windows zip - 12 " + std::string(kDigest) + "\n"), "ShortRow(\"artifact\")"},
        {signed_body("tovrin-update 1\nartifact windows zip - 12x " + std::string(kDigest) + " https://h/x\n"),
         "ShortRow(\"artifact\")"},
        {signed_body("tovrin-update 1\nbundle b\nversion 1\ncommit c\n"), "Field(\"a required row\")"},
        {signed_body(good + "artifact mac zip - 5 " + std::string(kDigest) + " http://h/x\n"), "Field(\"artifact\")"},
        {signed_body(good + "artifact mac zip - 0 " + std::string(kDigest) + " https://h/x\n"), "Field(\"artifact\")"},
        {signed_body(good + "artifact mac zip - 5 " + std::string(kDigest.substr(1)) + " https://h/x\n"),
         "Field(\"artifact\")"},
    };
    for (const auto& c : cases) {
        const auto result = verify_and_parse(c.file, test_key().pub);
        // Stops the test here if a file is accepted, since the next line reads an error that would
        // not exist.
        ASSERT_FALSE(result) << c.printed;
        EXPECT_EQ(printed(result.error()), c.printed) << c.file;
    }
    // A good file checked against another key is untrusted.
    EXPECT_EQ(printed(verify_and_parse(signed_file(good), BUILT_IN_KEY).error()), "Untrusted(BadSignature)");
}

TEST(UpdateFile, VersionKeysAndTheirOrder) {
    using Key = std::vector<uint64_t>;
    // A key is the numbers of the version followed by a marker, 1 for a release and 0 when a
    // suffix such as "-rc1" follows. The text of the suffix is not kept, and a leading lowercase v
    // is skipped.
    EXPECT_EQ(version_key("1.2"), (Key{1, 2, 1}));
    EXPECT_EQ(version_key("v1.2-rc1"), (Key{1, 2, 0}));
    EXPECT_EQ(version_key("99.18446744073709551615"), (Key{99, 18446744073709551615ull, 1}));
    // The limits sit right beside accepted values: 99 passes as first number and 100 does not, and
    // a later number may be as large as a uint64_t holds but not one more.
    for (std::string_view bad : {"100.1", "1..2", "V1.2", "1.2a", "", "v", "-rc", "1.", ".1", "1.+2", "1.18446744073709551616"}) {
        EXPECT_FALSE(version_key(bad)) << bad;
    }
    EXPECT_GT(*version_key("1.2"), *version_key("1.2-rc1"));
    // Numbers are compared by value: {1, 10, 1} is above {1, 9, 1}, while as text "1.10" would
    // sort below "1.9".
    EXPECT_GT(*version_key("1.10"), *version_key("1.9"));
    // Keys compare element by element, so the release marker of 1.2 outranks the third number of 1.2.0.
    EXPECT_GT(*version_key("1.2"), *version_key("1.2.0"));
    // Here {1, 2, 0} is a prefix of {1, 2, 0, 1}, and a vector that is a prefix of another
    // compares as less.
    EXPECT_LT(*version_key("1.2-rc1"), *version_key("1.2.0"));
}

TEST(UpdateFile, ChannelsAndStagingFolders) {
    for (std::string_view ok : {"https://h", "https://host:8443/x", "https://h/a/b"}) EXPECT_TRUE(channel_ok(ok)) << ok;
    // The scheme has to be lowercase https and the host must not be empty, even when a port
    // follows.
    for (std::string_view no : {"http://h/x", "HTTPS://h", "https:///x", "https://:1/x", "h/x", "ftp://h"}) {
        EXPECT_FALSE(channel_ok(no)) << no;
    }
    EXPECT_EQ(staging_dir("/d", "0.0.1"), Path("/d/updates/0.0.1"));
    // The version becomes a folder name, so "../1" would leave the updates folder and "1/2" would
    // nest. A suffix is refused here too, although version_key accepts one.
    for (std::string_view no : {".1", "1.", "1.2-beta", "", "../1", "1/2"}) EXPECT_FALSE(staging_dir("/d", no)) << no;
}

TEST(UpdateFile, Sha256InLowercaseHex) {
    const std::string_view abc = "abc";
    EXPECT_EQ(sha256_hex({reinterpret_cast<const uint8_t*>(abc.data()), abc.size()}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// A file is digested in pieces: sizes on either side of a piece give the digest of its bytes.
TEST(UpdateFile, Sha256OfAFileReadInPieces) {
    const quarnel_app_test::TempDir dir;
    for (const size_t size : {size_t{0}, size_t{3}, (size_t{1} << 20) - 1, size_t{1} << 20, (size_t{1} << 20) + 1,
                              (size_t{3} << 20) + 5}) {
        std::string bytes(size, '\0');
        // The i / 7 term keeps the pattern from repeating every 256 bytes: bytes 7 and 263 are 150
        // and 186. Pieces of 1 MiB thus differ from one another, and reading one twice or out of
        // order changes the digest.
        for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 131 + i / 7);
        const Path path = dir.path() / fmt::format("f{}", size);
        quarnel_app_test::spit(path, bytes);
        const auto digest = sha256_of_file(path);
        // An empty file has a digest like any other, so size 0 must succeed here and not look like
        // a failed read.
        ASSERT_TRUE(digest) << size;
        EXPECT_EQ(digest->size, size);
        EXPECT_EQ(digest->hex, sha256_hex({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) << size;
    }
    EXPECT_FALSE(sha256_of_file(dir.path() / "absent"));
    EXPECT_FALSE(sha256_of_file(dir.path())) << "a folder is no file";
}

}  // namespace
}  // namespace quarnel_app::skarrow::update
