#include "annotations/annotationwriter.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "annotations/annokeywords.h"
#include "annotations/tokens.h"
#include "common/numtext.h"
#include "common/text1252.h"
#include "geodesy/coordformat.h"
#include "geodesy/distance.h"
#include "geodesy/mgrs.h"
#include "geodesy/numberformat.h"
#include "geodesy/utm.h"
#include "maplib/safewrite.h"
#include "maplib/winpath.h"

namespace annotations {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrLf = "\r\n";

void AddItem(std::string& items, const std::string& item) {
  if (!items.empty()) items += ' ';
  items += item;
}

// A distance the reader takes back as the same metres: feet, yards, miles and metres
// have unit words it knows; the other units are written in metres.
std::string SizeText(long double metres, geodesy::DistanceUnit units) {
  using namespace geodesy;
  switch (units) {
    case kFeet: return common::FixedText(metres / 0.3048L, 4) + " Feet";
    case kYards: return common::FixedText(metres / 0.9144L, 4) + " Yards";
    case kMiles: return common::FixedText(metres / 1609.344L, 7) + " Miles";
    default: return common::FixedText(metres, 4) + " Meters";
  }
}

bool DiffersBy(long double a, long double b, long double tolerance) { return std::fabs(a - b) > tolerance; }

}  // namespace

std::string StyleToMetatags(const AnnotationStyle& previous, const AnnotationStyle& style,
                            const AnnotationEnvironment& env) {
  std::string out;

  // Font and label position.
  {
    const TextStyle& p = previous.Text;
    const TextStyle& s = style.Text;
    std::string items;
    if (!common::EqualsNoCase(p.FontName, s.FontName)) AddItem(items, "\"" + s.FontName + "\"");
    if (p.FontSize != s.FontSize) AddItem(items, std::to_string(s.FontSize));
    if (p.FontColor != s.FontColor) AddItem(items, ColourWord(s.FontColor));
    if (p.FontStyle != s.FontStyle) {
      std::string words = "NORM";
      if (s.FontStyle & kBold) words += " Bold";
      if (s.FontStyle & kItalic) words += " Italic";
      if (s.FontStyle & kUnderline) words += " Underline";
      AddItem(items, words);
    }
    if (p.TextBackColor != s.TextBackColor) AddItem(items, "_" + ColourWord(s.TextBackColor));
    if (p.TextBackStyle != s.TextBackStyle) AddItem(items, BrushWord(s.TextBackStyle));
    if (p.TextRotation != s.TextRotation) AddItem(items, "R=" + common::FixedText(s.TextRotation, 1));
    std::string part;
    if (!items.empty()) part = "<Font " + items + ">";
    std::string pos;
    if (p.TextDirection != s.TextDirection || env.AnnAllPositions) AddItem(pos, DirectionWord(s.TextDirection));
    if (p.TextOffset != s.TextOffset || env.AnnAllPositions) AddItem(pos, std::to_string(s.TextOffset));
    if (!pos.empty()) part += "<Pos " + pos + ">";
    if (!part.empty()) out += " " + part;
  }

  // Symbol.
  {
    const SymbolStyle& p = previous.Symbol;
    const SymbolStyle& s = style.Symbol;
    std::string items;
    if (p.SymKind != s.SymKind) AddItem(items, SymbolKindWord(s.SymKind));
    if (DiffersBy(p.SymY, s.SymY, 0.001L)) AddItem(items, "Y=" + SizeText(s.SymY, env.DistUnits));
    if (DiffersBy(p.SymX, s.SymX, 0.001L)) AddItem(items, "X=" + SizeText(s.SymX, env.DistUnits));
    if (DiffersBy(p.SymRotation, s.SymRotation, 0.001L)) AddItem(items, "R=" + common::FixedText(s.SymRotation, 3));
    if (p.SymMarker != s.SymMarker) AddItem(items, "M=" + std::to_string(s.SymMarker));
    if (p.SymColor != s.SymColor) AddItem(items, ColourWord(s.SymColor));
    if (p.SymFill != s.SymFill) AddItem(items, "_" + ColourWord(s.SymFill));
    if (p.SymWidth != s.SymWidth) AddItem(items, "W=" + std::to_string(s.SymWidth));
    if (p.SymPen != s.SymPen) AddItem(items, PenWord(s.SymPen));
    if (p.SymBrush != s.SymBrush) AddItem(items, BrushWord(s.SymBrush));
    if (!common::EqualsNoCase(p.SymImage, s.SymImage)) AddItem(items, "\"" + s.SymImage + "\"");
    if (!items.empty()) out += " <Symbol " + items + ">";
  }

  // Line. The reader turns ON after OFF into a line that starts at this waypoint, so a
  // waypoint joined to one without a line is written "AFTER ON", which reads back as ON.
  {
    const LineStyle& p = previous.Line;
    const LineStyle& s = style.Line;
    std::string items;
    if (p.LineMode != s.LineMode)
      AddItem(items, s.LineMode == kLineOn && p.LineMode == kLineOff ? "AFTER ON" : LineModeWord(s.LineMode));
    if (p.LinePen != s.LinePen) AddItem(items, PenWord(s.LinePen));
    if (p.LineWidth != s.LineWidth) AddItem(items, std::to_string(s.LineWidth));
    if (p.LineColor != s.LineColor) AddItem(items, ColourWord(s.LineColor));
    if (p.LineBackColor != s.LineBackColor) AddItem(items, "_" + ColourWord(s.LineBackColor));
    if (!items.empty()) out += " <Line " + items + ">";
  }

  if (const std::string path = common::Trim(style.Path); !path.empty()) {
    std::string compact;
    for (char c : path)
      if (c != ' ') compact += c;
    out += " <| " + compact + ">";
  }

  if (!style.DxfFile.empty()) {
    out += " <X \"" + style.DxfFile + "\" S=" + common::FixedText(style.DxfScale, 6) +
           " R=" + common::FixedText(style.DxfRotation, 3) + " " + ColourWord(style.DxfColor) +
           " W=" + std::to_string(style.DxfWidth);
    if (style.DxfNoOffset) out += " NOOFS ";
    out += ">";
  }
  if (style.Slide) out += " <@ Slide>";
  return out;
}

std::string CutIntoLines(const std::string& text) {
  constexpr size_t kWidth = 78, kLeast = 66;
  static constexpr char kBreaks[] = {' ', ';', ','};
  std::string out;
  std::string rest = common::Trim(text);
  while (true) {
    if (rest.size() < kWidth) break;
    // Quote state at each position of the rest.
    std::vector<bool> quoted(rest.size(), false);
    char open = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
      const char c = rest[i];
      if (open) {
        quoted[i] = true;
        if (c == open) open = 0;
      } else if (c == '"' || c == '\'') {
        open = c;
        quoted[i] = true;
      }
    }
    size_t cut = std::string::npos;  // index of the character that ends the piece
    for (char br : kBreaks) {
      for (size_t pos = kWidth; pos >= kLeast && cut == std::string::npos; --pos)
        if (rest[pos - 1] == br && !quoted[pos - 1]) cut = pos - 1;
      if (cut != std::string::npos) break;
    }
    if (cut == std::string::npos)
      for (size_t i = kWidth - 1; i < rest.size() && cut == std::string::npos; ++i)
        if ((rest[i] == ' ' || rest[i] == ';' || rest[i] == ',') && !quoted[i]) cut = i;
    if (cut == std::string::npos) break;
    const std::string piece = common::Trim(std::string_view(rest).substr(0, cut + 1));
    std::string remaining = common::Trim(std::string_view(rest).substr(cut + 1));
    if (remaining.empty()) {
      rest = piece;
      break;
    }
    out += piece;
    out += "\\\r\n     ";
    rest = std::move(remaining);
  }
  out += rest;
  return out;
}

namespace {

std::string CleanField(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == ';')
      out += ',';
    else if (c == '\r')
      out += '|';
    else if (c != '\n')
      out += c;
  }
  return common::Trim(out);
}

}  // namespace

std::string PositionText(const geodesy::LatLon& ll) {
  // Hemisphere letters make the reading independent of the loaded maps: a bare pair is
  // taken longitude first unless the maps' extent says otherwise, so a bare
  // "latitude longitude" outside every loaded map would come back exchanged.
  return std::string(ll.Y < 0 ? "S " : "N ") + common::FixedText(std::fabs(ll.Y), 6) + (ll.X < 0 ? " W " : " E ") +
         common::FixedText(std::fabs(ll.X), 6);
}

std::string WaypointLine(const Annotation& a) {
  std::string coordinate = common::Trim(a.RelText);
  if (coordinate.empty()) coordinate = PositionText(a.Position);
  const std::string name = CleanField(a.Name), desc = CleanField(a.Desc), note = CleanField(a.Note);
  std::string text;
  if (name.empty() && note.empty())
    text = desc;
  else if (note.empty())
    text = name + "; " + desc;
  else
    text = name + "; " + desc + "; " + note;
  text = common::Trim(text);
  const std::string link = common::Trim(a.Style.Link);
  const std::string linkTag = link.empty() ? std::string() : "<href \"" + link + "\">";
  // A text holding "<" would be taken for metatags, and one ending in "\" would join the
  // next line: such a text follows an empty metatag, which ends the metatags of the
  // line, with the link in front of it. (A text with both keeps its trailing "\".)
  const bool escape = text.find('<') != std::string::npos || (!text.empty() && text.back() == '\\');
  if (escape) {
    std::string line = coordinate + "; ";
    if (!linkTag.empty()) line += linkTag + " ";
    if (text.find('<') != std::string::npos) return line + "<> " + text;
    return coordinate + "; " + text + " " + (linkTag.empty() ? std::string() : linkTag + " ") + "<>";
  }
  return coordinate + "; " + text + " " + (linkTag.empty() ? std::string() : " " + linkTag);
}

std::string AnnotationFileText(const AnnotationSet& set, const fs::path& file, const AnnotationEnvironment& env) {
  std::string out;
  out.reserve(64 * 1024);
  out += "; Filename: '" + file.stem().string() + "', Cartavo.EXE  " + env.ProgramVersion + ", Auto-Written " +
         env.TimeText(env.CurrentTime()) + kCrLf;
  out += kCrLf;
  if (!set.AutoPosition.empty()) out += "<A \"" + set.AutoPosition + "\">" + kCrLf;
  if (!set.Title.empty()) out += "<T \"" + set.Title + "\">" + kCrLf;
  if (!set.MSpike.empty()) out += "<M \"" + set.MSpike + "\">" + kCrLf;

  // What the reader's current style will be before each waypoint: the previous
  // waypoint's style after its one-shot parts are dropped.
  AnnotationStyle previous = FactoryStyle();
  for (int i = kFirstGeneralSlot; i <= kLastSlot; ++i) {
    const Annotation& a = set.Annotations[i];
    if (!a.InUse || a.Level != 0) continue;
    if (const std::string pass = common::Trim(a.PassThrough); !pass.empty()) out += pass + kCrLf;
    if (const std::string tags = common::Trim(StyleToMetatags(previous, a.Style, env)); !tags.empty())
      out += "  " + CutIntoLines(tags) + kCrLf;
    out += WaypointLine(a) + kCrLf;
    previous = a.Style;
    if (previous.Line.LineMode == kLineStart) previous.Line.LineMode = kLineOn;
  }
  if (const std::string pass = common::Trim(set.TrailingPassThrough); !pass.empty()) out += pass + kCrLf;
  out += kCrLf;
  return out;
}

namespace {

// The safe write of an annotation file: `text` gives the bytes, made once the temporary
// is open (the writer's text names the file it goes to).
bool WriteHWPFile(const fs::path& file, const AnnotationEnvironment& env,
                  const std::function<std::string(const fs::path& target)>& text) {
  const fs::path target = maplib::FullPath(file);
  const std::string name = target.string();
  env.Status("Writing annotations to " + name);
  // The new text goes to "NAME.~" and the old file stays as "NAME.bak" (a second name
  // for it, so it stays where it is until the rename puts the new one in its place in
  // one step). A link is saved through; a file named "*.~" or "*.bak" gets the side
  // names appended ("trip.~.~", "trip.~.bak") rather than being written in place.
  static const maplib::SideNames kSideNames{".~", ".bak"};
  maplib::SafeFile out;
  std::string error;
  if (!out.Open(target, &error, &kSideNames) && out.Temporary().empty()) {
    // Refused before anything was written: a folder, a device, a read-only file.
    env.Error("There was an error writing the annotations to " + name +
              ". Check the output file/path and try again.\r\n" + error);
    env.Log("ERR.uWPI.WriteAnnotationsToHWPFile " + error);
    return false;
  }
  const std::string temp = out.Temporary().string();
  out.Write(text(target));
  if (!out.Commit(&error)) {
    if (out.KeptTemporary()) {
      env.Log("ERR.uWPI.WriteAnnotationsToHWPFile Unable to rename " + temp + " to " + out.File().string());
      env.Error("There was an error writing the annotations to " + name + "\r\n" +
                "Current annotations may be saved to " + temp);
    } else {
      // Nothing written over anything: the temporary could not be made or filled.
      env.Error("There was an error writing the annotations to " + temp +
                ". Check the output file/path and try again.");
      env.Log("ERR.uWPI.WriteAnnotationsToHWPFile Unable to save annotations (" + temp + "): " + error);
    }
    return false;
  }
  env.Log("Annotations written to " + name);
  if (env.PublishAnnotationFile) env.PublishAnnotationFile(target);
  return true;
}

}  // namespace

bool WriteAnnotationsToHWPFile(AnnotationSet& set, const fs::path& file, const AnnotationEnvironment& env) {
  if (!WriteHWPFile(file, env, [&](const fs::path& target) { return AnnotationFileText(set, target, env); }))
    return false;
  set.ClearModified();
  return true;
}

bool WriteAnnotationFileText(const std::string& text, const fs::path& file, const AnnotationEnvironment& env) {
  return WriteHWPFile(file, env, [&](const fs::path&) { return text; });
}

std::string ExportText(const AnnotationSet& set, const AnnotationEnvironment& env) {
  using namespace geodesy;
  const int style = env.CoorFormat;
  const bool utm = style == kFormatUTM;
  const bool mgrs = style >= kFormatMGRS1km && style <= kFormatMGRS1m;
  std::string out = utm    ? "Easting\tNorthing\tZone\tName\tDesc\tNote\tLink"
                    : mgrs ? "MGRS\tName\tDesc\tNote\tLink"
                           : "Lat\tLon\tName\tDesc\tNote\tLink";
  out += kCrLf;
  for (int i = kFirstGeneralSlot; i <= kLastSlot; ++i) {
    const Annotation& a = set.Annotations[i];
    if (!a.InUse) continue;
    std::string line;
    if (utm) {
      UtmCoord u{0, 0, -1, kNAD27};
      TryLatLonToUTM(a.Position, kNAD27, -1, u);
      line = common::FixedText(u.Easting, 2) + "\t" + common::FixedText(u.Northing, 2) + "\t" + std::to_string(u.Zone);
    } else if (mgrs) {
      line = FormatCoordinate(style, a.Position, false, env.Display);
    } else if (style == kFormatDMS) {
      line = DMSText(false, a.Position.Y) + "\t" + DMSText(false, a.Position.X);
    } else if (style == kFormatDMm) {
      line = DMmText(false, a.Position.Y) + "\t" + DMmText(false, a.Position.X);
    } else {
      line = common::FixedText(a.Position.Y, 7) + "\t" + common::FixedText(a.Position.X, 7);
    }
    std::string texts = a.Name + "\t" + a.Desc + "\t" + a.Note;
    std::string spaced;
    for (char c : texts) {
      if (c == '|')
        spaced += "  ";
      else
        spaced += c;
    }
    line += "\t" + ExpandTokens(spaced, a, env) + "\t" + a.Style.Link;
    out += line + kCrLf;
  }
  return out;
}

bool ExportAnnotations(const AnnotationSet& set, const fs::path& file, const AnnotationEnvironment& env) {
  if (!maplib::WriteFileSafely(file, ExportText(set, env), nullptr)) {
    env.Error("The specified file " + file.string() +
              " can not be opened. Does another application have this file open already?");
    return false;
  }
  return true;
}

}  // namespace annotations
