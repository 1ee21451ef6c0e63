#pragma once
// A minimal PNG writer (8-bit RGB, no interlace) for looking at the demo maps.
#include <filesystem>
#include <string>
#include <vector>

#include "maplib/bmp8.h"

namespace mkdemo {

bool WritePngRgb(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string& error);
// The whole map reduced by an integer factor (box average).
bool WritePngReduced(const std::filesystem::path& path, const maplib::PaletteImage& img, int factor,
                     std::string& error);
// A full-size window of the map centred on (cx, cy).
bool WritePngCrop(const std::filesystem::path& path, const maplib::PaletteImage& img, int cx, int cy, int w, int h,
                  std::string& error);

}  // namespace mkdemo
