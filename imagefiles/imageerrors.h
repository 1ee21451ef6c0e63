#pragma once
// The result codes of the picture writers and their texts, as the export's messages
// show them: 0 is success, a negative code names what went wrong.
#include <string>

namespace imagefiles {

enum ImageErrorCode : int {
  kImageOk = 0,
  kImageBadRange = -1,       // a size or value the format cannot hold
  kImageDiskFull = -3,       // the disk filled while writing
  kImageCannotCreate = -10,  // the file could not be created or written
  kImageUnknownFormat = -11,
  kImageNoMemory = -14,
  kImageBadBitsPerPixel = -26,
  kImageNotAvailable = -50,  // the writer of the format is missing
  kImagePngError = -64,
};

// "<code's text> (<code>)"; "Unknown Victor error (<code>)" for codes without a text;
// " (0)" for success.
std::string ImageErrorText(int code);

// "Error while <action>. Returned message :'<text>"
std::string ImageErrorMessage(int code, const std::string& action);

}  // namespace imagefiles
