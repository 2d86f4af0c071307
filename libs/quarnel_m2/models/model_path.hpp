// The one rule that turns a model name from a table or a WMO root into the path the patch chain
// holds it under: lower case, and the old ".mdx"/".mdl" endings read as ".m2".
#pragma once

#include <string>
#include <string_view>

namespace quarnel_m2::models {

std::string model_path(std::string_view path);

}  // namespace quarnel_m2::models
