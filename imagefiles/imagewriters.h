#pragma once
// The picture files of a map export: BMP (optionally run-length coded), EPS, GIF, PCX,
// PNG and TIF. Each encoder turns an 8-bit palette picture (QImage::Format_Indexed8) or
// a 24-bit one (any other format, taken as RGB) into the file's bytes; WriteImageFile
// puts them on disk whole, so a failed export never leaves half a picture under the name.
//
// Who writes what: PNG through Qt; GIF through giflib; TIF through GDAL, which also
// stores the GeoTIFF keys (the UTM zone on NAD27 and the picture's placement), so GIS
// programs place the picture without a world file; BMP, PCX and EPS are our own (Qt has
// no PCX or EPS writer and no run-length BMP).
#include <QImage>

#include <string>

#include "imagefiles/georeference.h"

namespace imagefiles {

enum class ImageFileFormat { Bmp, Eps, Gif, Pcx, Png, Tif, Unknown };

// By the name's extension in any case (".bmp", ".TIF"); Unknown for others.
ImageFileFormat ImageFormatOfName(const std::string& name);

struct ImageWriteOptions {
  bool compress = false;  // BMP: run-length coding of 8-bit pictures; PNG, TIF: their strongest
  int dpi = 0;            // the resolution stored in BMP, PCX, PNG and TIF; 0 none
  const PictureGeoreference* georeference = nullptr;  // TIF: GeoTIFF keys
};

// Each returns kImageOk or a code of imageerrors.h and leaves the bytes in `out`.
int EncodeBmp(const QImage& image, bool runLength, int dpi, std::string& out);
int EncodePcx(const QImage& image, int dpi, std::string& out);
int EncodeEps(const QImage& image, std::string& out);
int EncodeGif(const QImage& image, std::string& out);
int EncodePng(const QImage& image, bool compress, int dpi, std::string& out);
int EncodeTif(const QImage& image, bool compress, int dpi, const PictureGeoreference* georeference, std::string& out);

// Stores a resolution (dots per inch) in the header of a BMP file's bytes: horizontal
// and vertical pixels per metre at offsets 38 and 42. Bytes that are no BMP are left.
void SetBmpResolution(std::string& bytes, int xDpi, int yDpi);

// Encodes and writes `path` in `format` (not Unknown). `detail` receives the system's
// reason when the file could not be written.
int WriteImageFile(const QImage& image, const std::string& path, ImageFileFormat format,
                   const ImageWriteOptions& options, std::string* detail = nullptr);

// The action of the error message: " saving output BMP file to NAME (vic_SaveBMP)".
std::string SaveAction(ImageFileFormat format, const std::string& path);

// The picture writers' version text for the start-up log, in the form "Ver M.m; xVer
// ...; (...)": the major and minor version of GDAL (TIF), then giflib (GIF) and Qt (PNG).
std::string ImageWritersVersionText();

}  // namespace imagefiles
