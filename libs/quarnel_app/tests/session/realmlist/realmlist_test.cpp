// The realm-list address: which typed or configured texts are usable, the pin by QUARNEL_HOST, and
// the setting's observer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/realmlist/realmlist.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::realmlist {
namespace {

// Every row goes through normalize, which gives the text to store or none. Blanks are trimmed at
// the ends, Unicode ones included, but a blank left inside the address rejects it. The words "set
// realmlist" go together: either one without the other is refused as two words or as another
// setting.
TEST(RealmlistNormalize, AcceptsUsableAddressesAsWritten) {
    struct Case {
        std::string text;
        std::optional<std::string> expected;  // none: rejected
    };
    // These two sit on both sides of the length limit, 64 letters accepted and 65 refused.
    const std::string host64(64, 'h'), host65(65, 'h');
    // 62 two-byte letters and ":1" are 64 letters in 126 bytes.
    std::string wide64;
    // With ":12" the text grows to 65 letters, so that row fails on length although 12 is a usable
    // port. A limit counted in bytes would already refuse the ":1" row.
    for (int i = 0; i < 62; ++i) wide64 += "\u00e9";
    // A port is checked when the text has a single colon: 65535 passes, 65536 does not, and a plus
    // sign or leading zeros stay as typed. Texts with several colons are kept without that check,
    // which is why "[::1]:nonsense" passes. Quotes come off as a pair, so a lone quote remains an
    // address. The row with a NUL gives its length of 9, since a plain literal would end at
    // "host".
    const std::vector<Case> cases = {
        {"logon.example.net", "logon.example.net"},
        {"  127.0.0.1:3724\n", "127.0.0.1:3724"},
        {"\u3000host\u00a0", "host"},
        // The configuration line.
        {"set realmList logon.example.net", "logon.example.net"},
        {"SET\tREALMLIST = logon.example.net ", "logon.example.net"},
        {"set realmlist=\"logon.example.net:80\"", "logon.example.net:80"},
        {"set realmlist", std::nullopt},
        {"set portal logon.example.net", std::nullopt},
        {"setrealmlist host", std::nullopt},
        {"realmlist host", std::nullopt},
        // Quotes.
        {"\"logon.example.net\"", "logon.example.net"},
        {"\" host \"", "host"},
        {"\"", "\""},
        {"\"\"", std::nullopt},
        // Length in letters, not bytes.
        {host64, host64},
        {host65, std::nullopt},
        {wide64 + ":1", wide64 + ":1"},
        {wide64 + ":12", std::nullopt},
        // Nothing that cannot be dialled.
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"two words", std::nullopt},
        {"host\u2028name", std::nullopt},
        {std::string("host\0name", 9), std::nullopt},
        {"host\x7f", std::nullopt},
        {"host\u0085x", std::nullopt},
        {"host\xff", std::nullopt},
        // Ports.
        {"host:", std::nullopt},
        {"host:+80", "host:+80"},
        {"host:0080", "host:0080"},
        {"host:65535", "host:65535"},
        {"host:65536", std::nullopt},
        {"host:+", std::nullopt},
        {"host:-", std::nullopt},
        {"host:-80", std::nullopt},
        {"host:80a", std::nullopt},
        {"host:++80", std::nullopt},
        {":3724", std::nullopt},
        {"::1", "::1"},
        {"fe80::1:2:3", "fe80::1:2:3"},
        {"[::1]:3724", "[::1]:3724"},
        {"[::1]:nonsense", "[::1]:nonsense"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalize(c.text), c.expected) << "'" << c.text << "'";
}

TEST(RealmlistAddress, QuarnelHostPinsTheAddressForTheRun) {
    struct Case {
        const char* name;
        // None leaves QUARNEL_HOST out of the list, which is a different case from a variable that
        // is present but blank.
        std::optional<std::string> host;
        Realmlist expected;
    };
    // Blank or non-UTF-8 text counts as no pin and gives the unpinned default. A usable value is
    // kept with its leading space, unlike a value that arrives through the setting, which is
    // trimmed.
    const std::vector<Case> cases = {
        {"unset", std::nullopt, {"localhost", false}},
        {"blank", std::string(" \t"), {"localhost", false}},
        {"not text", std::string("h\xffst"), {"localhost", false}},
        {"set, kept untrimmed", std::string(" logon.example.net:3725"), {" logon.example.net:3725", true}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> vars;
        if (c.host) vars.emplace_back("QUARNEL_HOST", *c.host);
        // The guard has to be alive when from_env reads the variable, so it is built first and
        // lasts until the end of the pass.
        engine::env::ScopedEnv env(vars);
        const Realmlist got = Realmlist::from_env();
        EXPECT_EQ(got.address, c.expected.address) << c.name;
        EXPECT_EQ(got.fixed, c.expected.fixed) << c.name;
    }

    // set itself respects the pin, so a caller need not test fixed first. A default-constructed
    // Realmlist is unpinned and takes the new address.
    Realmlist pinned{"pinned", true};
    pinned.set("other");
    EXPECT_EQ(pinned.address, "pinned");
    Realmlist free;
    free.set("other");
    EXPECT_EQ(free.address, "other");
}

// Member order matters: env is built before app and destroyed after it, so the variables are in
// place when the constructor body adds the plugin that reads them.
struct RealmlistApp {
    explicit RealmlistApp(std::initializer_list<std::pair<std::string_view, std::string_view>> vars = {})
        : env(vars) {
        app.add_plugin(RealmlistPlugin{});
        app.update();  // a frame past the insertion, so a later mark shows as a later tick
    }
    void change(std::string name, std::string value) {
        // Goes through the world's trigger, so the plugin's observer has handled the change when
        // this returns and a test can look at the address without another update.
        app.world().trigger(cvars::CvarChanged{std::move(name), "", std::move(value)});
    }
    const Realmlist& realmlist() { return *app.world().res<Realmlist>(); }

    engine::env::ScopedEnv env;
    engine::App app;
};

TEST(RealmlistAddress, TheSettingMovesAnUnpinnedAddress) {
    RealmlistApp r;
    EXPECT_EQ(r.realmlist().address, "localhost");
    // The setting's name matches in any letter case, and the value may be a whole configuration
    // line, because the observer normalizes it.
    r.change("REALMLIST", "set realmlist \"logon.example.net\"");
    EXPECT_EQ(r.realmlist().address, "logon.example.net");
    // Taken after the accepted change, so the later comparison sees a mark left by any of the
    // changes that follow.
    const engine::Tick taken = r.app.world().res_changed_tick<Realmlist>();
    // One name extends realmList by a letter and the other shares its beginning: the whole name
    // must match, not a prefix.
    r.change("realmListX", "other.example.net");
    r.change("realmName", "other.example.net");
    EXPECT_EQ(r.realmlist().address, "logon.example.net") << "another setting";
    // The comparison is made after trimming, so the added blanks do not count as a new address.
    r.change("realmList", " logon.example.net ");
    EXPECT_EQ(r.app.world().res_changed_tick<Realmlist>(), taken) << "the same address marks nothing";

    const std::string warning = "cvar realmList: unusable realmlist 'host:99999' ignored";
    // Counted beforehand, because the same line may already be in the log; the test asks for
    // exactly one more.
    const size_t before = quarnel_fixtures::log_lines_with(warning);
    r.change("realmList", "host:99999");
    EXPECT_EQ(r.realmlist().address, "logon.example.net");
    EXPECT_EQ(quarnel_fixtures::log_lines_with(warning), before + 1);
}

TEST(RealmlistAddress, APinnedAddressIgnoresTheSettingAndAPresetResourceStays) {
    RealmlistApp pinned({{"QUARNEL_HOST", "pinned.example.net"}});
    // The pinned address must not even be marked as changed, or systems that watch the resource
    // would react to a setting that had no effect.
    const engine::Tick start = pinned.app.world().res_changed_tick<Realmlist>();
    pinned.change("realmList", "other.example.net");
    EXPECT_EQ(pinned.realmlist().address, "pinned.example.net");
    EXPECT_EQ(pinned.app.world().res_changed_tick<Realmlist>(), start);
    EXPECT_TRUE(pinned.realmlist().fixed);

    engine::env::ScopedEnv env({{"QUARNEL_HOST", "pinned.example.net"}});
    engine::App app;
    // Inserted before the plugin on purpose: the plugin keeps a Realmlist it finds, even while
    // QUARNEL_HOST names another address.
    app.insert_resource(Realmlist{"preset", false});
    app.add_plugin(RealmlistPlugin{});
    EXPECT_EQ(app.world().res<Realmlist>()->address, "preset");
}

}  // namespace
}  // namespace quarnel_app::realmlist
