#pragma once
// Percent-sign tokens in annotation texts ("%DMS%", "%FEET%", ...) replaced by values of
// the annotation. Tokens are found ignoring case in one scan from the left; inserted
// text is never searched again.
#include <string>
#include <string_view>

#include "annotations/annoenv.h"
#include "annotations/annotypes.h"

namespace annotations {

std::string ExpandTokens(std::string_view text, const Annotation& annotation, const AnnotationEnvironment& env);

}  // namespace annotations
