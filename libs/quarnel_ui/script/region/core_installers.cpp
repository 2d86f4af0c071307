// The modules that fill the region method table. Each module adds its one line here, in its place.

#include <array>

#include "quarnel_ui/script/object/shared_methods.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/layout.hpp"
#include "quarnel_ui/script/region/paint.hpp"

namespace quarnel_ui::script::region {

namespace {

const std::array REGION_METHOD_INSTALLERS{
    RegionMethodInstaller{"region::install_region_methods", &install_region_methods},
    RegionMethodInstaller{"region::paint::install", &paint::install},
    RegionMethodInstaller{"region::text::install", &text::install},
    RegionMethodInstaller{"region::region_layout::install", &region_layout::install},
};

}  // namespace

std::span<const RegionMethodInstaller> region_method_installers() { return REGION_METHOD_INSTALLERS; }

}  // namespace quarnel_ui::script::region
