// The skill panel's snapshot: the skill lines, their collapsed headers, the selection and the abandon requests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnel_ui::script::skills {

struct SkillsState {};

}  // namespace quarnel_ui::script::skills
