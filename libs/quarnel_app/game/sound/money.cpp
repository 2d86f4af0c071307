/*
 * Watches one number, the player's money, and plays a kit with no position when a reading differs
 * from the last one. The system finds the self player, coinage_changed compares the reading with
 * the system's local memory and stores it, and kit::play_kit_ext does the playing.
 */
#include "quarnel_app/game/sound/money.hpp"

#include <tuple>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::sound::money {

namespace {

const engine::log::Target kMoneyLog{"quarnel_app::sound::money"};

void play_coin_on_coinage_change(
    engine::Query<const quarnel_app::net::ObjectStore&, engine::With<quarnel_app::net::SelfPlayer>> self_player,
    engine::Local<std::optional<std::uint32_t>> memory, engine::Option<engine::ResMut<kit::SoundKits>> kits,
    engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets, engine::Option<engine::NonSendMut<SoundOutput>> output,
    engine::Option<engine::Res<SoundConfig>> config) {
    const auto first = self_player.begin();
    // Without a self player the memory is emptied, so the first reading of the next session has
    // nothing to differ from and stays silent.
    if (first == self_player.end()) {
        memory->reset();
        return;
    }
    const std::optional<std::uint32_t> money = std::get<0>(*first).fields.player_money();
    if (!money) return;
    // coinage_changed must come first: the later operands may end the test early, and the memory
    // has to follow the money even while sound resources are missing.
    if (!coinage_changed(*memory, *money) || !kits || !assets || !output || !config) return;
    auto played = kit::play_kit_ext((*kits).edit(), **assets, (*output).bypass_change_detection(), **config, glm::vec3(0.0f),
                                    kit::KitRef::name("LOOTWINDOWCOINSOUND"), std::nullopt, kit::SoundCategory::Sfx, {});
    if (!played) engine::log::debug(kMoneyLog, "sound(money): coin — {}", played.error().to_string());
}

}  // namespace

// Starting from no memory, the readings 500, 500, 450 return false, false, true.
bool coinage_changed(std::optional<std::uint32_t>& memory, std::uint32_t money) {
    const bool changed = memory && *memory != money;
    memory = money;
    return changed;
}

void plugin(engine::App& app) {
    app.add_systems(engine::Update,
                    engine::system<&play_coin_on_coinage_change>("sound::money::play_coin_on_coinage_change"));
}

}  // namespace quarnel_app::sound::money
