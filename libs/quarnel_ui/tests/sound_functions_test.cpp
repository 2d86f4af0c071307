// The interface scripts' sound functions: what each queues, the usage errors, the suppression of
// PlaySound while the game side loads the interface, and the game side's takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/sound/sound.hpp"

namespace quarnel_ui::script {
namespace {

using sound::MusicRequest;
using sound::SoundRequest;

// Installs the sound functions alone on a bare host, so the tests that use it don't depend on the
// rest of the interface. Whether the full host has them too is checked separately, in
// TheFullHostHasThem.
UiScript sound_host() {
    UiScript host = testing::bare_host();
    EXPECT_TRUE(sound::install(host.lua()).has_value());
    return host;
}

// Sounds and music wait in two separate queues. A take hands over a queue in call order and leaves
// it empty, which is why each one is taken a second time here.
TEST(SoundFunctions, CallsQueueInOrderAndTakesEmptyTheQueues) {
    UiScript host = sound_host();
    // The path is escaped twice, once for C++ and once for the script, and ends up with a single
    // backslash. The second argument must leave no trace in the queued request.
    ASSERT_TRUE(host.run("r1 = PlaySoundFile('Sound\\\\a.wav', 'ignored')\n"
                         "r2 = select('#', PlaySound('LEVELUP'))\n"
                         "PlaySound(42); PlaySound(''); PlaySound('LEVELUP'); PlaySound('\\255x')\n"
                         "PlayMusic('Music\\\\one.mp3'); r3 = select('#', StopMusic()); PlayMusic('Music\\\\one.mp3')")
                    .has_value());
    // Joining the type to the text tells the number 1 from the string '1', which would give
    // "string1".
    EXPECT_EQ(host.eval_string("type(r1) .. tostring(r1)").value_or("?"), "number1");
    // select('#', ...) counts the returned values, so 0 means nothing came back at all. A returned
    // nil would count as 1.
    EXPECT_EQ(host.eval_integer("r2").value_or(-1), 0);
    EXPECT_EQ(host.eval_integer("r3").value_or(-1), 0);
    // The game side's own kits go onto the same queue, behind what the scripts have already put
    // there.
    host.queue_sound_kit("questadded");
    // Nothing is merged or filtered: LEVELUP appears twice and the empty name is kept. The number
    // 42 arrives as the text "42", and the byte 255, which is not valid UTF-8, becomes the
    // three-byte replacement character.
    EXPECT_EQ(host.take_sounds(), (std::vector<SoundRequest>{SoundRequest::file("Sound\\a.wav"), SoundRequest::kit("LEVELUP"),
                                                             SoundRequest::kit("42"), SoundRequest::kit(""),
                                                             SoundRequest::kit("LEVELUP"), SoundRequest::kit("\xef\xbf\xbdx"),
                                                             SoundRequest::kit("questadded")}));
    EXPECT_TRUE(host.take_sounds().empty());
    // The same track is asked for again after the stop, and all three requests must survive in
    // order.
    EXPECT_EQ(host.take_music(), (std::vector<MusicRequest>{MusicRequest::play("Music\\one.mp3"), MusicRequest::stop(),
                                                            MusicRequest::play("Music\\one.mp3")}));
    EXPECT_TRUE(host.take_music().empty());
}

TEST(SoundFunctions, TheFullHostHasThem) {
    auto host = UiScript::create();
    ASSERT_TRUE(host.has_value());
    for (const char* name : {"PlaySoundFile", "PlaySound", "PlayMusic", "StopMusic"}) {
        // The type is read as text, so a function that is not there answers "nil" and fails with
        // its name in the message.
        EXPECT_EQ(host->eval_string(std::string("type(") + name + ")").value_or("?"), "function") << name;
    }
    ASSERT_TRUE(host->run("PlaySound('igMainMenuOpen')").has_value());
    EXPECT_EQ(host->take_sounds(), (std::vector<SoundRequest>{SoundRequest::kit("igMainMenuOpen")}));
}

TEST(SoundFunctions, UsageErrorsQueueNothing) {
    UiScript host = sound_host();
    const struct {
        const char* call;
        const char* usage;
    } cases[] = {{"PlaySound()", "Usage: PlaySound(\"sound\")"},          {"PlaySound(nil)", "Usage: PlaySound(\"sound\")"},
                 {"PlaySound({})", "Usage: PlaySound(\"sound\")"},        {"PlaySoundFile(true)", "Usage: PlaySoundFile(\"soundfile\")"},
                 {"PlaySoundFile()", "Usage: PlaySoundFile(\"soundfile\")"}, {"PlayMusic(print)", "Usage: PlayMusic(\"music\")"}};
    for (const auto& c : cases) {
        const Step ran = host.run(c.call);
        // This has to be an ASSERT, because the next line reads error(), which is there only when
        // the run failed.
        ASSERT_FALSE(ran.has_value()) << c.call;
        EXPECT_NE(ran.error().message.find(c.usage), std::string::npos) << ran.error().message;
    }
    // The search above would still pass if a constant had grown at either end, so the whole
    // lengths are pinned as well. For PlaySoundFile that is 7 for "Usage: ", 13 for the name, 2
    // for the opening bracket and quote, 9 for soundfile and 2 to close: 33.
    EXPECT_EQ(std::string_view(sound::PLAY_SOUND_FILE_USAGE).size(), 33u);
    EXPECT_EQ(std::string_view(sound::PLAY_SOUND_USAGE).size(), 25u);
    EXPECT_EQ(std::string_view(sound::PLAY_MUSIC_USAGE).size(), 25u);
    // The queues are read once after the whole table, so an entry left by any of the refused calls
    // would show here.
    EXPECT_TRUE(host.take_sounds().empty());
    EXPECT_TRUE(host.take_music().empty());
}

TEST(SoundFunctions, SuppressionDropsOnlyScriptKits) {
    UiScript host = sound_host();
    // If this pop took the count to -1, the two pushes would bring it to 1 and the first pop
    // further down to 0, and STILL_DOWN would be queued.
    host.pop_sound_suppression();  // never below zero
    host.push_sound_suppression();
    host.push_sound_suppression();
    // With the count at 2 the kit is dropped without an error, while the sound file and the music
    // still go through and PlaySoundFile still answers 1.
    ASSERT_TRUE(host.run("PlaySound('LOADING'); n = PlaySoundFile('f.wav'); PlayMusic('m.mp3')").has_value());
    EXPECT_EQ(host.eval_integer("n").value_or(-1), 1);
    // The argument is checked even while kits are suppressed: a bad call raises rather than being
    // silently dropped.
    const Step usage = host.run("PlaySound()");
    ASSERT_FALSE(usage.has_value());
    EXPECT_NE(usage.error().message.find("Usage: PlaySound(\"sound\")"), std::string::npos);
    host.queue_sound_kit("GAME_SIDE");
    // The pushes nest. This pop takes the count from 2 to 1, so the next kit is still dropped, and
    // the second pop takes it to 0 and lets UP through.
    host.pop_sound_suppression();
    ASSERT_TRUE(host.run("PlaySound('STILL_DOWN')").has_value());
    host.pop_sound_suppression();
    ASSERT_TRUE(host.run("PlaySound('UP')").has_value());
    EXPECT_EQ(host.take_sounds(), (std::vector<SoundRequest>{SoundRequest::file("f.wav"), SoundRequest::kit("GAME_SIDE"),
                                                             SoundRequest::kit("UP")}));
    EXPECT_EQ(host.take_music(), (std::vector<MusicRequest>{MusicRequest::play("m.mp3")}));
}

}  // namespace
}  // namespace quarnel_ui::script
