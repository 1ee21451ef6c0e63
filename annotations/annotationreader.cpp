/*
 * Reads annotation files line by line into an AnnotationSet, turning metatags into changes of the
 * current style and set-wide values, and each coordinate line into one annotation slot.
 * LoadAnnotations resets the set, reads at most one automatic file for the map at level 1 or 2,
 * then the main file at level 0. ReadAnnotationFile joins continued lines and hands each one to
 * ProcessLine, which applies its metatags through ApplyMetatag before parsing the waypoint.
 * Includes re-enter ReadAnnotationFile one level deeper, between Push and Pop. chainPaths_ refuses
 * a file already read in the same load.
 */
#include "annotations/annotationreader.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "annotations/annokeywords.h"
#include "common/text1252.h"
#include "geodesy/distance.h"
#include "geodesy/numberformat.h"
#include "maplib/readfile.h"
#include "maplib/winpath.h"

namespace annotations {

namespace fs = std::filesystem;

namespace {

// Erases every copy of `what`. The search resumes at the erase point, so text that closes up after
// an erase is checked again.
void ReplaceAll(std::string& s, const std::string& what) {
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p)) s.erase(p, what.size());
}

// Collects words until NextWord gives an empty one. Quoted words come back wrapped in double
// quotes.
std::vector<std::string> Arguments(const std::string& text, std::string_view separators) {
  std::vector<std::string> out;
  std::string rest = text;
  for (;;) {
    std::string w = metatag::NextWord(rest, separators);
    if (w.empty()) break;  // two separators in a row end the list
    out.push_back(std::move(w));
  }
  return out;
}

// Rounds in the current rounding mode (2.5 gives 2 under the default mode) and clamps to the int32
// range; NaN fails the first test and yields INT32_MIN.
int32_t RoundToInt(long double v) {
  const long double r = std::nearbyint(v);
  if (!(r > -2147483648.0L)) return INT32_MIN;
  if (r > 2147483647.0L) return INT32_MAX;
  return static_cast<int32_t>(r);
}

// Text after the last slash or backslash; the whole name when there is none.
std::string BaseName(const std::string& file) {
  const size_t p = file.find_last_of("/\\");
  return p == std::string::npos ? file : file.substr(p + 1);
}

}  // namespace

AnnotationReader::AnnotationReader(AnnotationSet& set, AnnotationEnvironment& env)
    : DefaultStyle(FactoryStyle()), set_(set), env_(env) {}

// Saves the current style at Stack[Depth]. Depth stops at 20, and Stack has 21 entries, so pushes
// beyond that keep overwriting Stack[20].
void AnnotationReader::Push() {
  Stack[Depth] = set_.Current.Style;
  Depth = std::min(Depth + 1, 20);
}

// Restores the most recently saved style; at depth 0 the style is left unchanged.
void AnnotationReader::Pop() {
  if (Depth > 0) {
    --Depth;
    set_.Current.Style = Stack[Depth];
  }
}

// Forgets the files read so far, so the next file chain may read any of them again.
void AnnotationReader::ResetIncludeChain() {
  chainPaths_.clear();
  chainText_.clear();
}

// Dispatches on the upper-cased first character of the first word, so "<Font ...>", "<F ...>" and
// "<fred ...>" all land in the 'F' case. `location` is only used in messages.
void AnnotationReader::ApplyMetatag(const std::string& tag, const std::string& file, int lineNo,
                                    const std::string& location) {
  std::string rest = tag;
  const std::string first = metatag::NextWord(rest, metatag::kSeparators);
  const std::string& arguments = rest;  // the whole text after the first word
  AnnotationStyle& style = set_.Current.Style;
  auto unknownArgument = [&](const std::string& arg, const char* which) {
    env_.Report(file, lineNo, common::Severity::Warning, common::DiagnosticCode::UnknownMetatagArgument,
                "Unknown argument '" + arg + "' to <" + which + " ...> Metatag " + location);
  };
  // A colour argument for `fore`/`back`; true when it was one (valid or not).
  auto colour = [&](const std::string& arg, BgrColor* fore, BgrColor* back) {
    auto c = ParseColourArgument(arg);
    if (!c) return false;
    if (!c->valid)
      env_.Report(file, lineNo, common::Severity::Warning, common::DiagnosticCode::BadColour,
                  "Bad color argument '" + c->badText + "'");
    else if (c->background)
      *back = c->value;
    else
      *fore = c->value;
    return true;
  };
  // A pen width in points: one no map could show (a pen wider than the screen) is
  // refused at its line and the width stays as it was.
  auto penWidth = [&](const std::string& arg, long double value, int32_t& width, const char* which) {
    // Only 0 to kMaxPenWidth points is taken, rounded: "W=2.6" gives 3. "W=150" or a negative
    // width warns and keeps the old width.
    if (value >= 0 && value <= kMaxPenWidth) {
      width = RoundToInt(value);
      return;
    }
    env_.Report(file, lineNo, common::Severity::Warning, common::DiagnosticCode::ValueOutOfRange,
                "Pen width '" + arg + "' to <" + which + " ...> Metatag is not 0 to " + std::to_string(kMaxPenWidth) +
                    " points; ignored " + location);
  };
  long double v = 0;
  int32_t n = 0;
  std::string quoted;

  const char kind = first.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])));
  switch (kind) {
    case '+': Push(); return;
    case '-': Pop(); return;
    // Replaces the top saved style with the current one and leaves Depth unchanged; at depth 0
    // nothing happens.
    case '=':
      if (Depth > 0) {
        --Depth;
        Push();
      }
      return;
    case ';': env_.Log("** " + arguments + " **"); return;
    // SetDef copies the current style to DefaultStyle and GetDef copies it back. ClrDef resets
    // both to the factory style. DefaultStyle outlives the load.
    case '@':
      for (const std::string& arg : Arguments(arguments, metatag::kSeparators)) {
        if (ExactTest(arg, "SetDef"))
          DefaultStyle = style;
        else if (ExactTest(arg, "GetDef"))
          style = DefaultStyle;
        else if (ExactTest(arg, "ClrDef")) {
          DefaultStyle = FactoryStyle();
          style = DefaultStyle;
        } else if (ExactTest(arg, "Slide"))
          style.Slide = true;
        else
          unknownArgument(arg, "@");
      }
      return;
    case 'A':
    case 'T':
    case 'M':
    // The first argument, unquoted, becomes the value. A tag with no argument clears it.
    case 'H': {
      const auto args = Arguments(arguments, metatag::kSeparators);
      const std::string value = args.empty() ? std::string() : metatag::Unquote(args[0]);
      if (kind == 'A')
        set_.AutoPosition = value;
      else if (kind == 'T')
        set_.Title = value;
      else if (kind == 'M')
        set_.MSpike = value;
      else
        style.Link = value;
      return;
    }
    case 'D': style = DefaultStyle; return;
    // Each argument goes to the first test that accepts it. So a plain number is a font size, and
    // only a word no earlier test took can be a direction.
    case 'F':
      for (const std::string& arg : Arguments(arguments, metatag::kSeparators)) {
        TextStyle& t = style.Text;
        if (PrefixTest(arg, "DEF"))
          t = DefaultStyle.Text;
        else if (colour(arg, &t.FontColor, &t.TextBackColor)) {
        } else if (geodesy::ParseKeyedValue(arg, "R=", v))
          t.TextRotation = v;
        else if (ApplyFontStyleWord(arg, t.FontStyle)) {
        } else if (ParsePlainInteger(arg, n))
          t.FontSize = n;
        else if (auto b = BrushStyleOf(arg))
          t.TextBackStyle = *b;
        else if (metatag::QuotedPart(arg, quoted))
          t.FontName = quoted;
        else if (auto d = DirectionOf(arg))
          t.TextDirection = *d;
        else
          unknownArgument(arg, "Font");
      }
      return;
    case 'P':
      for (const std::string& arg : Arguments(arguments, metatag::kSeparators)) {
        if (ParsePlainInteger(arg, n))
          style.Text.TextOffset = n;
        else if (auto d = DirectionOf(arg))
          style.Text.TextDirection = *d;
        else
          unknownArgument(arg, "Position");
      }
      return;
    case 'L':
      for (const std::string& arg : Arguments(arguments, metatag::kSeparators)) {
        LineStyle& l = style.Line;
        if (PrefixTest(arg, "DEF"))
          l = DefaultStyle.Line;
        else if (colour(arg, &l.LineColor, &l.LineBackColor)) {
        } else if (auto p = PenStyleOf(arg))
          l.LinePen = *p;
        else if (ParsePlainInteger(arg, n))
          penWidth(arg, n, l.LineWidth, "Line");
        else if (auto m = LineModeOf(arg)) {
          // A line switched on starts at the next waypoint.
          l.LineMode = (*m == kLineOn && l.LineMode == kLineOff) ? uint8_t{kLineStart} : *m;
        } else
          unknownArgument(arg, "Line");
      }
      return;
    case 'S':
      // Only blanks and tabs separate the arguments here, so commas and semicolons stay inside an
      // argument.
      for (const std::string& arg : Arguments(arguments, metatag::kBlankSeparators)) {
        SymbolStyle& s = style.Symbol;
        if (PrefixTest(arg, "DEF"))
          s = DefaultStyle.Symbol;
        else if (colour(arg, &s.SymColor, &s.SymFill)) {
        } else if (geodesy::ParseKeyedValue(arg, "L=", v)) {
          s.SymY = v;
          s.SymX = 0;
        } else if (geodesy::ParseKeyedValue(arg, "X=", v))
          s.SymX = v;
        else if (geodesy::ParseKeyedValue(arg, "Y=", v))
          s.SymY = v;
        else if (geodesy::ParseKeyedValue(arg, "R=", v))
          s.SymRotation = v;
        else if (geodesy::ParseKeyedValue(arg, "W=", v))
          penWidth(arg, v, s.SymWidth, "Symbol");
        else if (geodesy::ParseKeyedValue(arg, "M=", v))
          s.SymMarker = RoundToInt(v);
        else if (auto p = PenStyleOf(arg))
          s.SymPen = *p;
        else if (auto b = BrushStyleOf(arg))
          s.SymBrush = *b;
        else if (auto k = SymbolKindOf(arg))
          s.SymKind = *k;
        else if (metatag::QuotedPart(arg, quoted))
          s.SymImage = quoted;
        else
          unknownArgument(arg, "Symbol");
      }
      return;
    case 'X':
      for (const std::string& arg : Arguments(arguments, metatag::kBlankSeparators)) {
        if (ExactTest(arg, "NOOFS"))
          style.DxfNoOffset = true;
        else if (metatag::QuotedPart(arg, quoted))
          style.DxfFile = quoted;
        else if (colour(arg, &style.DxfColor, &style.DxfColor)) {
        } else if (geodesy::ParseKeyedValue(arg, "R=", v))
          style.DxfRotation = v;
        else if (geodesy::ParseKeyedValue(arg, "W=", v))
          penWidth(arg, v, style.DxfWidth, "X");
        else if (geodesy::ParseKeyedValue(arg, "S=", v))
          style.DxfScale = v;
        else
          unknownArgument(arg, "X");
      }
      return;
    case 'I': Include(arguments, file, lineNo); return;
    // Commas are dropped before the leading number is read (0 when there is none). The tag is also
    // passed through, so it is written again before the next waypoint.
    case 'R': {
      std::string t;
      for (char c : arguments)
        if (c != ',') t += c;
      env_.ParserRef().ReferenceRotation = geodesy::ReadLeadingNumber(t, 0);
      set_.Current.PassThrough += "<R " + arguments + ">";
      return;
    }
    // The argument text is kept verbatim as the path.
    case '|': style.Path = arguments; return;
    // Also reached for an empty or quoted first word.
    default:
      env_.Report(file, lineNo, common::Severity::Warning, common::DiagnosticCode::UnknownMetatag,
                  "Unknown Metatag '<" + first + ">'  " + location);
      return;
  }
}

// Backslashes become slashes. A name that exists as written is used at once. Otherwise the bare
// file name is looked up with FindNoCase in the working directory, the written parent, and the
// including file's folder, then in that folder joined with the written parent. For
// "parts\roads.hwp" read from "/maps/main.hwp", the candidates are ./roads.hwp, parts/roads.hwp,
// /maps/roads.hwp and /maps/parts/roads.hwp.
fs::path AnnotationReader::ResolveInclude(const std::string& name, const std::string& includingFile) const {
  std::string local = name;
  for (char& c : local)
    if (c == '\\') c = '/';  // names written on Windows
  const fs::path written(local);
  std::error_code ec;
  if (local.empty() || fs::is_regular_file(written, ec)) return written;
  const std::string bare = written.filename().string();
  std::vector<fs::path> dirs{fs::current_path(ec)};
  if (written.has_parent_path()) dirs.push_back(written.parent_path());
  const fs::path includingDir = fs::path(includingFile).parent_path();
  dirs.push_back(includingDir.empty() ? fs::path(".") : includingDir);
  for (const fs::path& dir : dirs)
    if (auto hit = maplib::FindNoCase(dir, bare); hit && fs::is_regular_file(*hit, ec)) return *hit;
  // A relative name beside the including file ("parts/roads.hwp").
  if (written.is_relative() && written.has_parent_path()) {
    const fs::path beside = (includingDir.empty() ? fs::path(".") : includingDir) / written.parent_path();
    if (auto hit = maplib::FindNoCase(beside, bare); hit && fs::is_regular_file(*hit, ec)) return *hit;
  }
  // Nothing found: the written path is returned, and the open then reports it missing.
  return written;
}

// Reads the named file one level deeper inside a saved style, then restores both. Style changes
// made inside the include never reach the including file.
void AnnotationReader::Include(const std::string& arguments, const std::string& file, int lineNo) {
  const auto args = Arguments(arguments, metatag::kSeparators);
  const std::string name = args.empty() ? std::string() : metatag::Unquote(args[0]);
  const std::string waiting = set_.Current.PassThrough;
  const fs::path target = ResolveInclude(name, file);
  // Checked before any state changes, so a refused include leaves depth, style and level
  // untouched.
  if (includeDepth_ >= kMaxIncludeDepth) {
    // Each level reads through a few stack frames; a chain of thousands of files would
    // overflow the stack, so the reader stops following it here and says so.
    env_.Report(
        file, lineNo, common::Severity::Warning, common::DiagnosticCode::IncludeTooDeep,
        "Include nested more than " + std::to_string(kMaxIncludeDepth) + " files deep, not read: \"" + name + "\"");
    return;
  }
  ++includeDepth_;
  Push();
  set_.Current.Level += 1;
  // What waits for this file's next waypoint stays here: the included file's waypoints
  // are never written back, so they must not each carry a copy of it (thousands of
  // includes in a row once held thousands of ever longer copies).
  set_.Current.PassThrough.clear();
  try {
    ReadAnnotationFile(target, kKindUser);
  } catch (const std::exception& e) {
    // An error inside an include never stops the including file.
    env_.Report(file, lineNo, common::Severity::Error, common::DiagnosticCode::AnnotationReadFailed,
                "Error reading " + target.string() + ": " + e.what());
  }
  // Runs after a caught error as well, so the level and style are always unwound.
  Pop();
  --includeDepth_;
  set_.Current.Level -= 1;
  // The pass-through text waiting before the include, plus the include tag itself, goes out with
  // this file's next waypoint.
  set_.Current.PassThrough = waiting + "<I " + arguments + ">";
}

// Metatags are applied left to right, then the rest is parsed as a waypoint. Returns false for
// comment lines, tag-only lines, unparsed coordinates and lines that found no free slot.
bool AnnotationReader::ProcessLine(std::string line, const std::string& file, int lineNo, int32_t sourceKind,
                                   int& waypointLines) {
  std::string location;
  size_t b = 0, e = 0;
  // Find always starts at the first "<" of the line, so each pass sees the next tag once the
  // previous one is removed.
  while (metatag::Find(line, b, e)) {
    const std::string tagText = line.substr(b, e - b + 1);
    std::string tag = metatag::Normalise(std::string_view(tagText).substr(1, tagText.size() - 2));
    if (tag.empty()) {
      // "<>" ends the metatags of the line; what follows stays text.
      line.erase(b, tagText.size());
      break;
    }
    // Removes every identical copy of this tag from the line, so a tag repeated on one line is
    // applied once.
    ReplaceAll(line, tagText);
    if (location.empty()) location = file + " line " + std::to_string(lineNo);
    ApplyMetatag(tag, file, lineNo, location);
  }

  const size_t semi = line.find(';');
  // Blank text before the first ";" (a blank line, a ";" comment, or only metatags) makes no
  // waypoint.
  if (common::TrimView(std::string_view(line).substr(0, semi)).empty()) return false;
  geodesy::LatLon ll;
  std::string comment, relative, problem;
  // A failure with no problem text is silent.
  if (!geodesy::ParseCoordinate(line, ll, comment, relative, env_.ParserRef(), &problem)) {
    if (!problem.empty())
      env_.Report(file, lineNo, common::Severity::Warning, common::DiagnosticCode::PositionOffTheEarth,
                  "Waypoint not placed, " + problem);
    return false;
  }

  // Counted before the slot is taken, so lines dropped for want of a slot are still counted.
  ++waypointLines;
  WaypointFields fields;
  // With no ";" the whole waypoint text defaults to the "%C%" token as its description.
  if (semi == std::string::npos)
    fields.Desc = "%C%";
  else
    fields = SplitWaypointText(comment);

  const int slot = set_.GetNextAnnotation();
  if (slot < 0) {
    env_.Report(file, lineNo, common::Severity::Error, common::DiagnosticCode::NoFreeAnnotation,
                "Annotation failed, no free annotations. (uWPI.GetNextAnnotation)");
  } else {
    Annotation& a = set_.Annotations[slot];
    a.InUse = true;
    a.Level = set_.Current.Level;
    a.Position = ll;
    a.RelText = std::move(relative);
    a.Style = set_.Current.Style;
    a.Name = std::move(fields.Name);
    a.Desc = std::move(fields.Desc);
    a.Note = std::move(fields.Note);
    a.WhatsThis = "a waypoint from '" + file + "' line " + std::to_string(lineNo);
    a.Kind = sourceKind;
    a.SourceFile = file;
    a.PassThrough = set_.Current.PassThrough;
    // Clears cached placements so a reused slot keeps nothing of its earlier annotation.
    a.UTMCache.Zone = -1;
    a.ScreenCache = ScreenPlacement{};
    a.OnScreen = false;
    if (a.Level == 0) set_.SetModified();
  }
  // Done for every waypoint line, with or without a slot.
  set_.ResetOneShot();
  // A progress status on every 75th waypoint line: the 75th, the 150th, and so on.
  if (waypointLines % 75 == 0)
    env_.Status("Reading waypoints from " + BaseName(file) + " line " + geodesy::FormatGrouped(0, lineNo));
  return slot >= 0;
}

// The canonical path is the key for loop detection. If the path cannot be made absolute, the path
// as given is used.
int AnnotationReader::ReadAnnotationFile(const fs::path& file, int32_t sourceKind) {
  const std::string name = file.string();
  std::error_code ec;
  fs::path full = fs::absolute(file, ec);
  if (!ec) full = fs::weakly_canonical(full, ec);
  const std::string key = full.string();
  // chainPaths_ holds every file read since the last ResetIncludeChain, not only the open ones. A
  // second include of the same file, even side by side, is refused here. The message goes to the
  // including line.
  if (chainPaths_.count(key)) {
    env_.Report(currentFile_, currentLine_, common::Severity::Warning, common::DiagnosticCode::IncludeLoop,
                "Reentrant open on " + name + " ignored; chain \"" + chainText_ + "\"");
    return -1;
  }
  // Only a regular file: a FIFO or a device behind the name is refused at once.
  maplib::FileBytes read = maplib::ReadRegularFile(file);
  // Only a missing file gets no detail text. The file is not entered in the chain, so a later
  // attempt may still succeed.
  if (!read.ok()) {
    // Said at the line that asked for the file (an include); the main file at line 0.
    std::string text = "Can not open Map Annotation File: \"" + name + "\"";
    if (read.status != maplib::FileReadStatus::Missing) text += " (" + read.problem + ")";
    env_.Report(currentFile_.empty() ? name : currentFile_, currentLine_, common::Severity::Error,
                common::DiagnosticCode::AnnotationFileMissing, text);
    return -1;
  }
  const std::string bytes = std::move(read.bytes);
  chainPaths_.insert(key);
  // The message names the files open now, the outermost first; a file read and closed
  // leaves the chain (thousands of includes side by side would make every message huge).
  struct ChainEntry {
    std::string& text;
    size_t mark;
    ~ChainEntry() { text.resize(mark); }
  } chainEntry{chainText_, chainText_.size()};
  chainText_ += ";" + key;
  set_.CompactAnnotations();

  // CR LF, LF, and CR alone when the file has no LF at all.
  const char eol = bytes.find('\n') == std::string::npos && bytes.find('\r') != std::string::npos ? '\r' : '\n';
  size_t pos = 0;
  // A final end-of-line produces no extra empty line.
  auto nextPhysical = [&](std::string& out) {
    if (pos >= bytes.size()) return false;
    size_t e = bytes.find(eol, pos);
    if (e == std::string::npos) e = bytes.size();
    out.assign(bytes, pos, e - pos);
    pos = e + 1;
    return true;
  };
  // Strips every byte up to a blank, which covers CR, tabs and other control characters.
  auto trimRight = [](std::string& s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  };

  int lineNo = 0, count = 0;
  std::string line, next;
  // Saved so that messages from the including file point at it again after this file ends.
  const std::string outerFile = currentFile_;
  const int outerLine = currentLine_;
  while (nextPhysical(line)) {
    ++lineNo;
    trimRight(line);
    // Joins "12 34 \" and "  ; Hut" into "12 34 ; Hut", reported at the last physical line. A
    // repeated trailing backslash keeps joining. One at end of file is just dropped.
    while (!line.empty() && line.back() == '\\') {
      line.pop_back();
      trimRight(line);  // "a \" and "a\" both join with exactly one blank
      if (!nextPhysical(next)) break;
      ++lineNo;
      line += ' ';
      line += common::TrimView(next);
      trimRight(line);
    }
    currentFile_ = name;
    currentLine_ = lineNo;
    ProcessLine(std::move(line), name, lineNo, sourceKind, count);
    line.clear();
  }
  currentFile_ = outerFile;
  currentLine_ = outerLine;
  const std::string done = std::to_string(count) + " map notations made from " + name + ".";
  env_.Status(done);
  env_.Log(done);
  return count;
}

// For "X12345" the candidates are X12345.hwp, 12345.hwp, 123.hwp (first character and last two
// dropped), XAll.HWP and All.HWP. Names of three characters or fewer give ".hwp" for the third
// candidate.
std::vector<fs::path> AnnotationReader::AutoHWPCandidates(const fs::path& dir, const std::string& n) {
  const std::string tail = n.size() > 1 ? n.substr(1) : std::string();
  const std::string middle = n.size() > 3 ? n.substr(1, n.size() - 3) : std::string();
  const std::string head = n.empty() ? std::string() : n.substr(0, 1);
  return {dir / (n + ".hwp"), dir / (tail + ".hwp"), dir / (middle + ".hwp"), dir / (head + "All.HWP"),
          dir / "All.HWP"};
}

// State is reset twice, so the automatic file's titles, pass-through text and include chain never
// reach the main file. DefaultStyle is kept across both files.
void AnnotationReader::LoadAnnotations(const fs::path& mainFile, const fs::path& autoHwpDir,
                                       const std::string& mapFileName, bool autoOn, int32_t sourceKind) {
  set_.AutoPosition.clear();
  set_.Title.clear();
  set_.MSpike.clear();
  set_.ClearAnnotations(0, true);
  set_.Current.Style = DefaultStyle;
  set_.Current.PassThrough.clear();
  set_.Current.RelText.clear();
  set_.Current.Level = 1;

  if (autoOn && !autoHwpDir.empty() && !mapFileName.empty()) {
    try {
      const auto candidates = AutoHWPCandidates(autoHwpDir, mapFileName);
      env_.Log("Looking for AutoHWP files: " + candidates[0].string() + ", " + candidates[1].string() + ", " +
               candidates[2].string());
      // Only the first candidate found is read.
      for (size_t i = 0; i < candidates.size(); ++i) {
        const auto hit = maplib::FindNoCase(autoHwpDir, candidates[i].filename().string());
        std::error_code ec;
        if (!hit || !fs::is_regular_file(*hit, ec)) continue;
        env_.Log("Loading annotations from " + hit->string());
        ResetIncludeChain();
        // The two map-specific names read at level 2; the shared ones read at level 1.
        set_.Current.Level = i < 2 ? 2 : 1;
        ReadAnnotationFile(*hit, kKindAuto);
        break;
      }
    } catch (const std::exception& e) {
      // The automatic file never stops the main one.
      env_.Report(autoHwpDir.string(), 0, common::Severity::Error, common::DiagnosticCode::AnnotationReadFailed,
                  std::string("Error reading the AutoHWP file: ") + e.what());
    }
  }

  set_.Current.Level = 0;
  set_.AutoPosition.clear();
  set_.Title.clear();
  set_.MSpike.clear();
  set_.Current.Style = DefaultStyle;
  set_.Current.PassThrough.clear();
  set_.Current.RelText.clear();
  ResetIncludeChain();
  if (!mainFile.empty()) ReadAnnotationFile(mainFile, sourceKind);
  // Tags after the last waypoint are kept for the writer to append at the end.
  set_.TrailingPassThrough = std::move(set_.Current.PassThrough);
  set_.Current.PassThrough.clear();
  if (env_.PublishAnnotationFile) env_.PublishAnnotationFile(mainFile);
  // Level-0 waypoints mark the set modified while they load; a fresh load is not a change.
  set_.ClearModified();
}

}  // namespace annotations
