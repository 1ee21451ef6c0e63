/*
 * Joins the perimeter token with the area token, the latter only when area is enabled; an index
 * outside its array contributes nothing.
 */
#include "viewer/measure/distareatokens.h"

namespace viewer {

namespace {
template <size_t N>
std::string TokenOf(const std::array<const char*, N>& tokens, int index) {
  return index >= 0 && static_cast<size_t>(index) < N ? tokens[static_cast<size_t>(index)] : "";
}
}  // namespace

std::string DistAreaText(bool accepted, int distType, int areaType, bool areaEnabled) {
  if (!accepted) return "";
  std::string text = TokenOf(kPerimeterTokens, distType);
  if (areaEnabled) text += TokenOf(kAreaTokens, areaType);
  return text;
}

}  // namespace viewer
