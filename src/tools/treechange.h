// What the restore, tree-view and filter dialogs report when they close: whether what the dive
// tree shows changed, so that the caller rebuilds the tree and the pages only then.
#pragma once

namespace tools {

enum class TreeChange { Unchanged, Changed };

}  // namespace tools
