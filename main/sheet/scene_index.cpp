#include "sheet/sheet_scene.h"

#include <bit>
#include <cstddef>

namespace tessary {

void SheetScene::fit_index()
{
    // Qt chooses the depth of the scene's index once, from the first few
    // items, and keeps it; on a sheet built up by hand every hit test would
    // then scan leaves holding hundreds of items. The depth follows the
    // number of items instead (about one leaf per item), rising at each
    // doubling and falling only when the sheet has shrunk to a quarter, so
    // that the index is rebuilt a logarithmic number of times.
    const std::size_t items = objects_.size() + sliders_.size() + 2 * relations_.size() + 8;
    const int wanted = static_cast<int>(std::bit_width(items));
    if (wanted > index_depth_ || wanted + 2 <= index_depth_) {
        index_depth_ = wanted;
        setBspTreeDepth(index_depth_);
    }
}

} // namespace tessary
