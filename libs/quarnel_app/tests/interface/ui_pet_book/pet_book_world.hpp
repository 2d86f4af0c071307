// The pet bar's test world with the pet book's feed registered, and the book as the interface reads
// it through its own functions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/tests/interface/ui_pet/pet_world.hpp"
#include "quarnel_app/interface/ui_pet_book/feed.hpp"

namespace quarnel_app::ui_pet_book::testing {

using namespace ::quarnel_app::ui_pet::testing;

// Each slot of the pet book: its name, then +a (autocast allowed), +e (on), +c (current) and +cd (on
// cooldown).
inline constexpr std::string_view kListing = R"(
local n = HasPetSpells() or 0
local out = {}
for i = 1, n do
  local s = GetSpellName(i, "pet")
  local allowed, enabled = GetSpellAutocast(i, "pet")
  local _, duration = GetSpellCooldown(i, "pet")
  if allowed then s = s .. "+a" end
  if enabled then s = s .. "+e" end
  if IsCurrentCast(i, "pet") then s = s .. "+c" end
  if duration > 0 then s = s .. "+cd" end
  out[#out + 1] = s
end
return table.concat(out, ",")
)";

struct PetBookWorld : PetWorld {
    Registered feed{w, &feed_pet_book};

    // A new interpreter, as an interface reload installs one.
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        vm->set_event_tap(true);
        w.insert_non_send_resource(std::move(*vm));
    }
    // One run of the feed; the events it fired.
    std::vector<std::string> frame() {
        feed.run();
        return fired();
    }
    std::string listing() {
        const auto text = host().eval_string(kListing);
        EXPECT_TRUE(text.has_value());
        return text.value_or("<error>");
    }
    // The player's class in byte 1 of the unit bytes.
    void player_class(uint8_t klass) { me().insert(36, uint32_t(klass) << 8); }
};

}  // namespace quarnel_app::ui_pet_book::testing
