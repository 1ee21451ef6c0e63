#pragma once
// The records of the annotation set: the label, line and symbol styles, one annotation,
// and the set itself with its fixed pool. Texts are Windows-1252 bytes; colours are
// 32-bit BBGGRR values (0x0000FF is red); sizes in points are 1/72 inch; ground
// distances in metres, angles in degrees.
#include <cstdint>
#include <string>
#include <vector>

#include "geodesy/coordinates.h"

namespace annotations {

using BgrColor = uint32_t;

inline constexpr BgrColor kBlack = 0x000000, kRed = 0x0000FF, kBlue = 0xFF0000, kYellow = 0x00FFFF, kWhite = 0xFFFFFF;

// Font style flags.
inline constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4;

// Label directions: 0 north, clockwise by 45 degrees to 7 north-west; 8 centred.
inline constexpr int kDirectionCount = 9;

enum JoinLineMode : uint8_t { kLineOff = 0, kLineOn = 1, kLineStart = 2 };

struct TextStyle {
  std::string FontName;
  int32_t FontSize = 0;  // points
  BgrColor FontColor = 0;
  uint8_t FontStyle = 0;       // kBold | kItalic | kUnderline
  BgrColor TextBackColor = 0;  // background, also the halo colour
  uint8_t TextDirection = 0;
  int32_t TextOffset = 0;     // gap between symbol and label, points
  uint8_t TextBackStyle = 0;  // brush 0..7; 1 (clear) draws a halo
  long double TextRotation = 0;
};

struct LineStyle {
  uint8_t LineMode = kLineOff;
  uint8_t LinePen = 0;    // pen 0..4
  int32_t LineWidth = 0;  // points
  BgrColor LineColor = 0;
  BgrColor LineBackColor = 0;  // between the dashes
};

// Symbol kinds 0..14.
enum SymbolKind : uint8_t {
  kSymbolNone = 0,
  kSymbolLine,
  kSymbolArrow,
  kSymbolTriangle,
  kSymbolCircle,
  kSymbolRing,
  kSymbolEllipse,
  kSymbolSquare,
  kSymbolRectangle,
  kSymbolRectBL,
  kSymbolRectBC,
  kSymbolRectBR,
  kSymbolCross,
  kSymbolWind,
  kSymbolImage
};
inline constexpr int kSymbolKindCount = 15;

struct SymbolStyle {
  uint8_t SymKind = kSymbolNone;
  long double SymY = 0;   // metres; Y size or length
  long double SymX = 0;   // metres; for a wind barb the speed
  int32_t SymMarker = 0;  // dot radius in points, none when negative; image: least width
  long double SymRotation = 0;
  BgrColor SymColor = 0;
  BgrColor SymFill = 0;
  int32_t SymWidth = 0;  // points; for a wind barb the scale
  uint8_t SymPen = 0;
  uint8_t SymBrush = 0;
  std::string SymImage;
};

struct AnnotationStyle {
  TextStyle Text;
  LineStyle Line;
  SymbolStyle Symbol;
  bool Slide = false;
  std::string Link;
  std::string Path;           // relative polyline: "east,north;...", colour words, pen widths
  long double AccumDist = 0;  // metres, computed when drawn
  long double AccumArea = 0;  // square metres, computed when drawn
  std::string DxfFile;
  long double DxfScale = 0;  // metres per drawing unit
  long double DxfRotation = 0;
  BgrColor DxfColor = 0;
  int32_t DxfWidth = 0;  // points
  bool DxfNoOffset = false;
};

// The style a new program starts with, and the one "ClrDef" restores.
const AnnotationStyle& FactoryStyle();

// Source kinds.
inline constexpr int32_t kKindSystem = 0, kKindCornerTick = 1, kKindUser = 2, kKindAuto = 6;

struct ScreenPlacement {
  int32_t Map = -1;        // the map for which UTMCache was computed
  int64_t X = -1, Y = -1;  // pixel position of the last drawing
};

struct Annotation {
  bool InUse = false;
  int32_t Level = 0;  // include depth; only level 0 is written back
  geodesy::LatLon Position;
  std::string RelText;  // normalised relative coordinate text; empty for absolute positions
  AnnotationStyle Style;
  std::string Name, Desc, Note;
  std::string WhatsThis;  // where it came from
  int32_t Kind = 0;
  std::string SourceFile;
  std::string PassThrough;  // metatag text written back in front of it
  geodesy::UtmCoord UTMCache{0, 0, -1, geodesy::kNAD27};
  ScreenPlacement ScreenCache;
  bool OnScreen = false;
};

// Pool layout: slots 0..49 are fixed system markers, 50..40000 everything else.
inline constexpr int kFirstGeneralSlot = 50;
inline constexpr int kLastSlot = 40000;
inline constexpr int kSlotCount = kLastSlot + 1;
inline constexpr int kGeneralSlotCount = kSlotCount - kFirstGeneralSlot;  // 39,951

// Reserved slots.
inline constexpr int kSlotSpike = 0, kSlotFound = 1, kSlotDoubleClick = 2, kSlotGps = 5, kSlotFirstCornerTick = 10,
                     kSlotLastCornerTick = 17;

}  // namespace annotations
