// The tabard designer of the interface: the methods of tabard model frames, with which the designer
// seeds, cycles and saves a design and names the texture files of its preview, and the two globals
// GetTabardCreationCost and CloseTabardCreation. The install step (declared with the other model
// kinds' tables) stores the method table and sets the globals; the game side feeds the guild's
// emblem through UiScript::set_tabard_host and takes the requests with take_tabard_intents.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/modelframe/kind_tables.hpp"
#include "quarnel_ui/script/tabard/state.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script::tabard {

// The number of options of each design value, by variation index - 1.
inline constexpr std::array<int32_t, 5> kOptions{170, 17, 6, 17, 51};

// The texture key of an emblem mask: this prefix, then an emblem file name.
inline constexpr std::string_view kEmblemMaskPrefix = "quarnel:emblem-mask:";

// The price of a new design in copper.
inline constexpr int64_t kTabardCreationCost = 100000;

// Which half of the tabard a file name is for.
enum class TabardHalf : uint8_t { Upper, Lower };

// The design values in variation order (1 to 5 are positions 0 to 4).
int32_t& value_at(EmblemDesign& design, size_t position);

// The frame's design; 0, 0, 0, 0, 0 for a frame without one.
EmblemDesign design_of(const model::Model& model, widget::FrameHandle frame);
// Stores the design for the frame and as the last design stored.
void store_design(model::Model& model, widget::FrameHandle frame, const EmblemDesign& design);

// The state the random design starts from: the nanoseconds since 1970 with the lowest bit set, or
// 0x9E3779B97F4A7C15 when the clock reads earlier.
uint64_t clock_seed_state();
// One design drawn by xorshift steps from the state: each value in turn advances the state once and
// scales its top 32 bits to the value's options.
EmblemDesign random_design(uint64_t state);
// The guild's emblem when it has one with all five values designed, else random_design(state).
EmblemDesign seed_design(const std::optional<EmblemDesign>& guild_emblem, uint64_t state);

// The design with the value at `position` (0 to 4) stepped by `delta`: (value + delta + n) as a
// signed remainder of n, the value's number of options; none (no change) when |delta| is n or more.
std::optional<EmblemDesign> cycled(EmblemDesign design, size_t position, int32_t delta);

// "Textures\GuildEmblems\Emblem_<style>_<colour>_<TU|TL>_U" and
// "Textures\GuildEmblems\Background_<colour>_<TU|TL>_U", numbers of at least two digits.
std::string emblem_file_name(const EmblemDesign& design, TabardHalf half);
std::string background_file_name(const EmblemDesign& design, TabardHalf half);

// The emblem file name of an emblem mask texture key; none for any other texture.
std::optional<std::string> emblem_mask_path(std::string_view texture);

}  // namespace quarnel_ui::script::tabard
