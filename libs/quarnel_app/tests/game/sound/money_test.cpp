// The coin sound: any change of the player's money chimes, the first value seen does not.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/money.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "tests/fixtures/installation/game_sounds_speech.hpp"

namespace game_sound_money_test_file {

namespace {

namespace money = quarnel_app::sound::money;
namespace sp = quarnel_fixtures::installation::speech;
using quarnel_app_test::sound_world::SoundWorld;

constexpr std::uint16_t kMoneyField = 1176;

TEST(MoneySound, ChangesOfAnySizeChimeAndTheFirstValueOnlySetsTheMemory) {
    struct Case {
        std::optional<std::uint32_t> before;
        std::uint32_t now;
        bool chimes;
    };
    // A change means plain inequality, whatever its size or direction: 100 to 99 and 0 to
    // 4294967295 both chime, 100 to 100 does not, and an empty memory stays silent.
    for (const Case& c : {Case{std::nullopt, 100, false}, Case{100, 100, false}, Case{100, 99, true}, Case{100, 101, true},
                          Case{0, 4294967295u, true}}) {
        std::optional<std::uint32_t> memory = c.before;
        EXPECT_EQ(money::coinage_changed(memory, c.now), c.chimes) << c.now;
        // The memory takes the new value in the silent cases too; otherwise the value after the
        // first would count as a first value again.
        EXPECT_EQ(memory, c.now);
    }
}

TEST(MoneySound, CoinPlaysOnAChangeAndNeverOnEnteringTheWorld) {
    SoundWorld w;
    w.frame();
    using quarnel_app::net::ObjectFields;
    const auto with_money = [](std::uint32_t copper) {
        return quarnel_app::net::ObjectStore{ObjectFields::from_pairs({{kMoneyField, copper}})};
    };
    engine::Entity player = w.world().spawn(with_money(100), quarnel_app::net::SelfPlayer{});
    w.frame();
    EXPECT_EQ(w.heard_kits(), std::vector<std::uint32_t>{}) << "the first value";
    w.frame();
    EXPECT_EQ(w.heard_kits(), std::vector<std::uint32_t>{}) << "100 to 100";
    // The field is edited in place on the living entity, so the next frame compares 99 with the
    // remembered 100.
    w.world().get_mut<quarnel_app::net::ObjectStore>(player)->fields.insert(kMoneyField, 99);
    w.frame();
    EXPECT_EQ(w.heard_kits(), std::vector<std::uint32_t>{sp::kCoinKit}) << "100 to 99";

    // Logging out forgets the money: the next character's first value is silent again.
    w.world().despawn(player);
    // This frame runs without a player in the world, which is what empties the memory; skipping it
    // would compare 5000 with 99 and chime.
    w.frame();
    player = w.world().spawn(with_money(5000), quarnel_app::net::SelfPlayer{});
    w.frame();
    // The list does not pile up over the test: the coin heard earlier is no longer in it.
    EXPECT_EQ(w.heard_kits(), std::vector<std::uint32_t>{});

    // A player whose money field is absent leaves the memory as it was.
    w.world().despawn(player);
    // No frame runs between this despawn and the spawn, so the handler does not see a world
    // without a player and 5000 stays remembered.
    player = w.world().spawn(quarnel_app::net::ObjectStore{}, quarnel_app::net::SelfPlayer{});
    w.frame();
    w.world().get_mut<quarnel_app::net::ObjectStore>(player)->fields.insert(kMoneyField, 5000);
    w.frame();
    EXPECT_EQ(w.heard_kits(), std::vector<std::uint32_t>{}) << "still 5000";
}

}  // namespace
}  // namespace game_sound_money_test_file
