#include "annotations/dxf.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <system_error>

#include "common/numtext.h"
#include "maplib/readfile.h"
#include "maplib/winpath.h"

namespace annotations {

namespace fs = std::filesystem;

namespace {

// A scan before the offset is taken off: what the cache keeps, since the same file may
// be drawn with and without DxfNoOffset.
struct RawDrawing {
  DxfDrawing drawing;
  bool haveFirstX = false, haveFirstY = false;
  double firstX = 0, firstY = 0;  // firstY already sign-reversed, like every y
};

bool StartsNoCase(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = line[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

// A group value: the number of the line between blanks. False for a value that is no
// number, or none a double can hold; the register it was meant for keeps its value.
bool ReadValue(std::string_view line, double& v) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  long double n = 0;
  if (!common::ParseFloat(line, n)) return false;
  const double d = static_cast<double>(n);
  if (!std::isfinite(d)) return false;
  v = d;
  return true;
}

// Lines end in LF, CR LF or a lone CR (files from old Macintosh programs).
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) {
      line = text_.substr(pos_);
      pos_ = text_.size();
      return true;
    }
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

RawDrawing ScanDxf(std::string_view text) {
  RawDrawing raw;
  std::vector<DxfSegment>& segments = raw.drawing.segments;

  // The registers the group codes set; a vertex takes their values when it completes.
  double x = 0, y = 0, bulge = 0;

  struct Vertex {
    double x, y, bulge;
    long polyline;  // -1 for a vertex outside any polyline
  };
  long polyline = 0;  // number of the current polyline, counted from 1
  bool inPolyline = false;
  bool vertexOpen = false;
  long openPolyline = -1;
  bool havePrevious = false;
  Vertex previous{};

  LineReader lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    if (StartsNoCase(line, "POLYLINE")) {
      ++polyline;
      inPolyline = true;
      vertexOpen = false;  // a vertex left open by a polyline without SEQEND is dropped
      havePrevious = false;
      bulge = 0;
    } else if (StartsNoCase(line, " 10")) {
      if (!lines.Next(line)) break;
      double v;
      if (ReadValue(line, v)) {
        x = v;
        if (!raw.haveFirstX) raw.haveFirstX = true, raw.firstX = x;
      }
    } else if (StartsNoCase(line, " 20")) {
      if (!lines.Next(line)) break;
      double v;
      if (ReadValue(line, v)) {
        y = -v;  // the one reversal: north-positive in the file, south-positive from here on
        if (!raw.haveFirstY) raw.haveFirstY = true, raw.firstY = y;
      }
    } else if (StartsNoCase(line, " 42")) {
      if (!lines.Next(line)) break;
      double v;
      if (ReadValue(line, v)) bulge = -v;  // the mirror of y turns the arc's sense
    } else {
      const bool vertex = StartsNoCase(line, "VERTEX");
      if (!vertex && !StartsNoCase(line, "SEQEND")) continue;
      if (vertexOpen) {
        const Vertex done{x, y, bulge, openPolyline};
        bulge = 0;  // a bulge is its vertex's only
        if (havePrevious && inPolyline && previous.polyline == polyline && done.polyline == polyline) {
          if (segments.size() >= kDxfMaxSegments) {
            raw.drawing.truncated = true;
            break;
          }
          segments.push_back({previous.x, previous.y, done.x, done.y, previous.bulge});
        }
        previous = done;
        havePrevious = true;
      }
      vertexOpen = vertex;
      openPolyline = inPolyline ? polyline : -1;
      if (!vertex) inPolyline = false;
    }
  }
  return raw;
}

DxfDrawing WithOffset(const RawDrawing& raw, bool noOffset) {
  DxfDrawing d = raw.drawing;
  if (noOffset) return d;
  const double dx = raw.haveFirstX ? raw.firstX : 0, dy = raw.haveFirstY ? raw.firstY : 0;
  if (dx == 0 && dy == 0) return d;
  for (DxfSegment& s : d.segments) {
    s.x0 -= dx;
    s.x1 -= dx;
    s.y0 -= dy;
    s.y1 -= dy;
  }
  return d;
}

// The cache of scanned files. Bounded, so that a session that visits many drawings
// does not keep them all: when either bound would be passed it starts again empty.
constexpr size_t kCacheFiles = 64;
constexpr size_t kCacheSegments = 1'000'000;

struct CacheEntry {
  fs::file_time_type time;
  std::uintmax_t size = 0;
  std::shared_ptr<const RawDrawing> raw;
};

struct Cache {
  std::mutex lock;
  std::map<std::string, CacheEntry> files;
  size_t segments = 0;
};

Cache& TheCache() {
  static Cache* cache = new Cache;  // never destroyed: a renderer may still draw at exit
  return *cache;
}

}  // namespace

DxfDrawing ParseDxf(std::string_view text, bool noOffset) { return WithOffset(ScanDxf(text), noOffset); }

fs::path FindDxfFile(const std::string& dxfFile, const std::string& sourceFile) {
  std::string local = dxfFile;
  std::replace(local.begin(), local.end(), '\\', '/');
  std::error_code ec;
  if (!local.empty() && fs::is_regular_file(local, ec)) return fs::path(local);
  const std::string bare = fs::path(local).filename().string();
  if (sourceFile.empty() || !maplib::IsPlainName(bare)) return {};
  fs::path dir = fs::path(sourceFile).parent_path();
  if (dir.empty()) dir = ".";
  if (auto hit = maplib::FindNoCase(dir, bare); hit && fs::is_regular_file(*hit, ec)) return *hit;
  return {};
}

void ClearDxfCache() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> hold(c.lock);
  c.files.clear();
  c.segments = 0;
}

bool LoadDxf(const std::string& dxfFile, const std::string& sourceFile, bool noOffset, const AnnotationEnvironment& env,
             DxfDrawing& out) {
  const fs::path path = FindDxfFile(dxfFile, sourceFile);
  std::error_code ec;
  const std::uintmax_t size = path.empty() ? 0 : fs::file_size(path, ec);
  const fs::file_time_type time = (path.empty() || ec) ? fs::file_time_type{} : fs::last_write_time(path, ec);
  if (path.empty() || ec) {
    std::string name = dxfFile;
    std::string local = dxfFile;
    std::replace(local.begin(), local.end(), '\\', '/');
    const std::string bare = fs::path(local).filename().string();
    if (!sourceFile.empty() && maplib::IsPlainName(bare)) {
      const fs::path dir = fs::path(sourceFile).parent_path();
      name = ((dir.empty() ? fs::path(".") : dir) / bare).string();
    }
    env.Report(name, 0, common::Severity::Warning, common::DiagnosticCode::DxfMissing,
               "DXF File : " + dxfFile + " could not be found.");
    // Where it was looked for: a second log line in the viewer, the file of the diagnostic
    // for a sink.
    if (!env.Diagnostics) env.LogIfOn("DXF File Not Found: " + name);
    return false;
  }

  const std::string key = fs::absolute(path, ec).lexically_normal().string();
  Cache& cache = TheCache();
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    auto it = cache.files.find(key);
    if (it != cache.files.end() && it->second.time == time && it->second.size == size) {
      out = WithOffset(*it->second.raw, noOffset);
      return true;
    }
  }

  const maplib::FileBytes file = maplib::ReadRegularFile(path, kDxfMaxBytes, maplib::OverLimit::ReadFirstPart);
  if (!file.ok()) {
    env.Report(path.string(), 0, common::Severity::Error, common::DiagnosticCode::DxfUnreadable,
               "DXF File : " + dxfFile + " could not be read (" + file.problem + ").");
    return false;
  }
  auto raw = std::make_shared<RawDrawing>(ScanDxf(file.bytes));
  if (file.fileSize > kDxfMaxBytes) raw->drawing.truncated = true;
  if (raw->drawing.truncated)
    env.Report(path.string(), 0, common::Severity::Warning, common::DiagnosticCode::DxfTruncated,
               "DXF File : " + dxfFile + " is too large; only its first part is drawn.");

  {
    std::lock_guard<std::mutex> hold(cache.lock);
    auto it = cache.files.find(key);
    if (it != cache.files.end()) {
      cache.segments -= it->second.raw->drawing.segments.size();
      cache.files.erase(it);
    }
    const size_t n = raw->drawing.segments.size();
    if (cache.files.size() >= kCacheFiles || cache.segments + n > kCacheSegments) {
      cache.files.clear();
      cache.segments = 0;
    }
    if (n <= kCacheSegments) {
      cache.files[key] = CacheEntry{time, size, raw};
      cache.segments += n;
    }
  }
  out = WithOffset(*raw, noOffset);
  return true;
}

namespace {

bool Finite(const DxfPoint& p) { return std::isfinite(p.first) && std::isfinite(p.second); }

// The arc from a to b (pixels) of `bulge` (positive: counter-clockwise in pixel
// coordinates, which with y down looks clockwise on the screen). Appends the points
// after `a`, ending with b itself. `budget` is the number of points the drawing may
// still spend; false when the arc makes no sense in doubles (the caller draws the
// chord).
bool AppendArc(const DxfPoint& a, const DxfPoint& b, double bulge, size_t budget, DxfPolyline& line) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double chord = std::hypot(dx, dy);
  if (!(chord > 0) || !std::isfinite(chord)) return false;
  const double angle = 4 * std::atan(std::fabs(bulge));  // included angle, (0, 2 pi)
  const double radius = chord / (2 * std::sin(angle / 2));
  if (!(radius > 0) || !std::isfinite(radius)) return false;
  const double sense = bulge > 0 ? 1.0 : -1.0;
  // The centre lies off the chord's midpoint, to the left of a -> b for a
  // counter-clockwise arc of less than half a turn, to the right beyond that.
  const double h = radius * std::cos(angle / 2) * sense;
  const double cx = (a.first + b.first) / 2 - dy / chord * h;
  const double cy = (a.second + b.second) / 2 + dx / chord * h;
  const double start = std::atan2(a.second - cy, a.first - cx);
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(start)) return false;

  double step = 15.0 / (2 * radius);
  const double wanted = angle / step;  // pieces at the natural step; may be huge or inf
  size_t pieces;
  if (!(wanted < kDxfMaxArcPieces)) {
    pieces = kDxfMaxArcPieces;
    step = angle / pieces;
  } else {
    pieces = std::max<size_t>(1, static_cast<size_t>(std::ceil(wanted)));
  }
  if (pieces > budget) {
    // Out of points: a coarse shape of at most 16 pieces, evenly spread.
    const size_t coarse = std::max<size_t>(1, static_cast<size_t>(std::ceil(angle / (std::numbers::pi / 8))));
    const size_t fewer = std::max(coarse, budget);
    if (fewer < pieces) {
      pieces = fewer;
      step = angle / pieces;
    }
  }

  const size_t first = line.size();
  for (size_t i = 1; i < pieces; ++i) {
    const double t = start + sense * step * static_cast<double>(i);
    const DxfPoint p{cx + radius * std::cos(t), cy + radius * std::sin(t)};
    if (!Finite(p)) {
      line.resize(first);
      return false;
    }
    line.push_back(p);
  }
  line.push_back(b);
  return true;
}

}  // namespace

std::vector<DxfPolyline> PlaceDxf(const DxfDrawing& d, double px, double py, double scale, double rotationDeg,
                                  double metresPerPixel) {
  std::vector<DxfPolyline> out;
  if (!(metresPerPixel > 0) || !std::isfinite(metresPerPixel) || !std::isfinite(scale) || !std::isfinite(rotationDeg) ||
      !std::isfinite(px) || !std::isfinite(py))
    return out;
  const double k = scale / metresPerPixel;  // pixels per drawing unit
  if (!std::isfinite(k)) return out;
  // The screen's y grows down, so turning by -rotation in these formulas turns the
  // drawing clockwise as seen.
  const double r = -rotationDeg * std::numbers::pi / 180;
  const double c = std::cos(r), s = std::sin(r);
  // y is south-positive already (reversed when read), so this is a rotation and a
  // scale, no mirror: north stays up and arcs keep their side.
  auto place = [&](double x, double y) -> DxfPoint { return {px + (x * c + y * s) * k, py + (y * c - x * s) * k}; };

  out.reserve(d.segments.size());
  size_t used = 0;
  for (const DxfSegment& seg : d.segments) {
    const DxfPoint a = place(seg.x0, seg.y0), b = place(seg.x1, seg.y1);
    if (!Finite(a) || !Finite(b)) continue;
    DxfPolyline line{a};
    const bool arc = std::isfinite(seg.bulge) && std::fabs(seg.bulge) >= kDxfMinBulge;
    const size_t budget = used < kDxfMaxPlacedPoints ? kDxfMaxPlacedPoints - used : 0;
    if (!arc || !AppendArc(a, b, seg.bulge, budget, line)) line.push_back(b);
    used += line.size();
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace annotations
