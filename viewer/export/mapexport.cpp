/*
 * Runs one export from the wizard's model and the shown map: picks the region, bounds the output
 * size, works out the ground corners and georeferencing, renders the picture with annotations and
 * the map name drawn through a callback, then hands it to the clipboard hook or writes the image
 * file followed by the optional world and information files. The hooks supply progress text,
 * messages and confirmation, the clipboard and the date, and each one is checked before use. The
 * outcome records the size, the files written and, on failure, a message.
 */
#include "viewer/export/mapexport.h"

#include <cctype>
#include <cmath>

#include "common/version.h"
#include "imagefiles/georeffiles.h"
#include "imagefiles/imageerrors.h"
#include "imagefiles/imagewriters.h"
#include "viewer/export/exportrenderer.h"
#include "viewer/qtext.h"

namespace viewer {

annotations::RenderParams ExportRenderParams(const ExportWizardModel& model, const ExportSources& sources,
                                             const PixelRegion& region, const PictureGeoreference& g) {
  annotations::RenderParams r;
  // Output pixels per source pixel; with a region 1000 pixels wide exported 500 wide, fx is 0.5,
  // and a region starting at column 200 gets originX 100, so annotations are placed in the scaled
  // picture's coordinates.
  const long double fx = static_cast<long double>(model.FinalWidth()) / region.Width();
  const long double fy = static_cast<long double>(model.FinalHeight()) / region.Height();
  r.originX = static_cast<double>(std::lround(region.left * fx));
  r.originY = static_cast<double>(std::lround(region.top * fy));
  r.frameLines = false;
  r.mode = annotations::RenderMode::Export;
  r.collarTicks = model.settings.latLonGrid;
  r.grid = model.utmGrid;
  r.names = sources.names;
  r.descriptions = sources.descriptions;
  r.notes = sources.notes;
  // A resolution given by the sources wins over the series default; the annotation dpi follows the
  // export scale, so 50% of 250 gives 125.
  const int resolution = sources.sourceResolution > 0 ? sources.sourceResolution : SourceResolution(sources.mapType);
  r.dpi = static_cast<double>(std::lround(model.Scale() * resolution / 100));
  r.width = static_cast<int>(model.FinalWidth());
  r.height = static_cast<int>(model.FinalHeight());
  r.mppX = static_cast<double>(g.pixelX);
  r.mppY = static_cast<double>(g.pixelY);
  return r;
}

ExportOutcome RunMapExport(const ExportWizardModel& model, const ExportSources& s, ExportHooks& h) {
  ExportOutcome out;
  auto step = [&h](const std::string& text) {
    if (h.progress) h.progress(text);
  };
  // Shows the message when a UI hook exists and records it with the detail in brackets; the
  // outcome is returned by value.
  auto fail = [&](const std::string& message, const std::string& detail = "") {
    if (h.ui) h.ui->Message(maplib::MessageKind::Error, message);
    out.failure = message + (detail.empty() ? "" : " [" + detail + "]");
    return out;
  };
  // No message is shown here, only the failure recorded.
  if (!s.mapImage || s.mapImage->isNull() || !s.map) {
    out.failure = "no map is shown";
    return out;
  }
  const PixelRegion region =
      model.settings.what == 1 ? EntireRegion(s.mapImage->width(), s.mapImage->height()) : s.viewed;
  const int64_t w = model.FinalWidth(), h64 = model.FinalHeight();
  // Sizes over a million pixels either way are refused before the narrowing casts below.
  if (region.Empty() || w > 1000000 || h64 > 1000000)
    return fail(imagefiles::ImageErrorMessage(imagefiles::kImageBadRange, " converting DIB to Image (VIC_DIBtoImage)"));
  const int width = static_cast<int>(w), height = static_cast<int>(h64);
  out.width = width;
  out.height = height;
  const ExportCorners corners = CornersOf(*s.map, region);
  const PictureGeoreference g = GeoreferenceOf(corners, width, height);
  const int resolution = s.sourceResolution > 0 ? s.sourceResolution : SourceResolution(s.mapType);

  step("1. Resampling image");
  ExportPictureRequest request;
  request.region = region;
  request.width = width;
  request.height = height;
  request.bitsPerPixel = model.BitsPerPixel();
  const bool annotate = model.includeAnnotations && s.drawAnnotations;
  // The draw callback is set only when something will be drawn, so an undrawn 8-bit export of a
  // palette map can keep the map's own pixels.
  if (annotate || model.settings.mapName) {
    const annotations::RenderParams params = ExportRenderParams(model, s, region, g);
    // The callback holds references to locals and to s and model; it is run inside
    // RenderExportPicture, before this function returns. Steps 3 to 5 are reported from inside the
    // rendering.
    request.draw = [&, params](QPainter& p) {
      step("3. Selecting annotation context");
      if (annotate) {
        step("4. Annotating map image");
        s.drawAnnotations(p, params);
      }
      if (model.settings.mapName) {
        step("5. Annotating map name");
        DrawCaption(p, ToQt("'" + s.map->MapName + "'"), height);
      }
    };
  }
  step("2. Image -> DIB");
  const QImage picture = RenderExportPicture(*s.mapImage, request);
  if (picture.isNull())
    return fail(imagefiles::ImageErrorMessage(imagefiles::kImageNoMemory, " converting DIB to Image (VIC_DIBtoImage)"));

  if (model.settings.toClipboard) {
    step("6. Preparing image for clipboard");
    step("7. Setting image to clipboard");
    // A missing or refusing clipboard hook is recorded without showing a message.
    if (!h.toClipboard || !h.toClipboard(picture)) {
      out.failure = "the clipboard took no picture";
      return out;
    }
    step("7. Clipboard loaded");
    out.done = true;
    return out;
  }

  std::string name = model.settings.filename;
  imagefiles::ImageFileFormat format = imagefiles::ImageFormatOfName(name);
  std::string action = imagefiles::SaveAction(format, name);
  if (format == imagefiles::ImageFileFormat::Unknown) {
    const size_t dot = name.find_last_of('.'), slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a folder name, so such a name has no extension;
    // "dir.v2/map" gives "".
    std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string question = "The choosen file extension '" + ext + "' is not supported. " +
                                 " Would you like to save the image as a bitmap?";
    // No: nothing is written, neither the picture nor files that would describe it.
    if (!h.ui || !h.ui->Confirm(question)) {
      out.failure = "cannot write " + name + ": the extension '" + ext +
                    "' is no picture format (bmp, eps, gif, "
                    "pcx, png, tif)";
      return out;
    }
    // On Yes the name and the action text change to BMP, so a later error names the file actually
    // attempted.
    name = WithExtension(name, ".BMP");
    format = imagefiles::ImageFileFormat::Bmp;
    action = " saving output BMP file to " + name + " (vic_SaveBMP)";
  }
  step("6. Saving image to " + name);
  imagefiles::ImageWriteOptions options;
  options.compress = model.settings.compress;
  // EPS and GIF are written with dpi 0; the other formats get the source map's resolution, not the
  // scaled one.
  options.dpi =
      format == imagefiles::ImageFileFormat::Eps || format == imagefiles::ImageFileFormat::Gif ? 0 : resolution;
  options.georeference = &g;
  std::string detail;
  if (const int code = imagefiles::WriteImageFile(picture, name, format, options, &detail);
      code != imagefiles::kImageOk)
    return fail(imagefiles::ImageErrorMessage(code, action), detail);
  // Recorded only after a successful write; a later world or information file failure leaves it
  // set with done false.
  out.imageFile = name;

  // The world and information files are named after the picture actually written.
  if (model.settings.worldFile) {
    step("7. Saving worldfile information for GIS/CAD");
    const std::string world = WithExtension(name, WorldFileExt(name));
    std::string error;
    if (!imagefiles::WriteWorldFile(world, g, &error))
      return fail("Unable to write the world file " + world + ": " + error);
    out.worldFile = world;
  }
  if (model.settings.infoFile) {
    step("8. Writing image information file");
    const std::string info = WithExtension(name, ".txt");
    // The date is empty when no hook supplies it.
    imagefiles::InfoFileFacts facts{common::kProgramVersion, name, h.dateTime ? h.dateTime() : std::string()};
    std::string error;
    if (!imagefiles::WriteInfoFile(info, facts, width, height, corners, &error))
      return fail("Unable to write the image information file " + info + ": " + error);
    out.infoFile = info;
  }
  out.done = true;
  return out;
}

}  // namespace viewer
