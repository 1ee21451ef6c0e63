#pragma once
// The viewer's windows take Windows-1252 text to and from Qt through the shared helper.
#include "imagefiles/qtext.h"

namespace viewer {
using imagefiles::FromQt;
using imagefiles::ToQt;
}  // namespace viewer
