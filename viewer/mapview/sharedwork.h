#pragma once
// Work on one frame shared among the machine's cores: the caller and whatever pool
// threads are free take the parts in turn until none are left.
#include <functional>

namespace viewer {

// Calls `part(i)` once for each i in [0, count) and returns when all have returned. A
// pool thread that starts after the last part was taken returns without calling it.
void RunShared(int count, const std::function<void(int)>& part);

}  // namespace viewer
