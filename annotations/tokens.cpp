/*
 * Expands percent-sign tokens in an annotation's text into values taken from the annotation and
 * its environment. ExpandTokens walks the text once, tries the names in kTokens at each '%'
 * through MatchesAt, and asks ValueOf for the value. ValueOf reads the annotation's source file,
 * position, cached UTM and accumulated distance and area, and calls the environment's formatting
 * and land-survey hooks. A token that ValueOf cannot fill is copied through as written.
 */
#include "annotations/tokens.h"

#include <array>
#include <filesystem>

#include "common/text1252.h"
#include "geodesy/area.h"
#include "geodesy/coordformat.h"
#include "geodesy/distance.h"
#include "geodesy/utm.h"
#include "maplib/winpath.h"

namespace annotations {

namespace fs = std::filesystem;

namespace {

// PlsQQQ through PlsSW must stay the last seven members and stay in this order, because ValueOf
// maps them to land-survey forms by their offset from PlsQQQ.
enum class Token {
  Inc,
  UncFile,
  File,
  FileName,
  FilePath,
  FileDate,
  WhatsThis,
  Utm,
  Dms,
  Dm,
  D,
  C,
  Rel,
  Mgrs,
  Area,
  SqFeet,
  Acres,
  SqMiles,
  SqMeters,
  Hectares,
  Dist,
  Feet,
  Yards,
  Meters,
  Miles,
  Rods,
  Chains,
  Links,
  PlsQQQ,
  PlsQQ,
  PlsBest,
  PlsNW,
  PlsNE,
  PlsSE,
  PlsSW
};

struct TokenName {
  const char* text;
  Token token;
};

// There is one entry per Token. Each name opens and closes with '%', so no name is a prefix of
// another and at most one can match at a position. The names are upper-case because MatchesAt
// upper-cases only the text.
constexpr std::array<TokenName, 35> kTokens{{
    {"%INC%", Token::Inc},
    {"%UNCFILE%", Token::UncFile},
    {"%FILE%", Token::File},
    {"%FILENAME%", Token::FileName},
    {"%FILEPATH%", Token::FilePath},
    {"%FILEDATE%", Token::FileDate},
    {"%WT%", Token::WhatsThis},
    {"%UTM%", Token::Utm},
    {"%DMS%", Token::Dms},
    {"%DM%", Token::Dm},
    {"%D%", Token::D},
    {"%C%", Token::C},
    {"%REL%", Token::Rel},
    {"%MRGS%", Token::Mgrs},
    {"%AREA%", Token::Area},
    {"%SQFEET%", Token::SqFeet},
    {"%ACRES%", Token::Acres},
    {"%SQMILES%", Token::SqMiles},
    {"%SQMETERS%", Token::SqMeters},
    {"%HECTARES%", Token::Hectares},
    {"%DIST%", Token::Dist},
    {"%FEET%", Token::Feet},
    {"%YARDS%", Token::Yards},
    {"%METERS%", Token::Meters},
    {"%MILES%", Token::Miles},
    {"%RODS%", Token::Rods},
    {"%CHAINS%", Token::Chains},
    {"%LINKS%", Token::Links},
    {"%PLSQQQ%", Token::PlsQQQ},
    {"%PLSQQ%", Token::PlsQQ},
    {"%PLSBEST%", Token::PlsBest},
    {"%PLSNW%", Token::PlsNW},
    {"%PLSNE%", Token::PlsNE},
    {"%PLSSE%", Token::PlsSE},
    {"%PLSSW%", Token::PlsSW},
}};

// Only ASCII a..z in the text is upper-cased, so "%feet%" matches "%FEET%". A token that would run
// past the end of the text fails the length check before anything is read. Callers pass `at` below
// text.size(), so the subtraction cannot wrap.
bool MatchesAt(std::string_view text, size_t at, std::string_view token) {
  if (text.size() - at < token.size()) return false;
  for (size_t i = 0; i < token.size(); ++i) {
    char c = text[at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != token[i]) return false;
  }
  return true;
}

// The cached UTM is used when its zone is zero or more. Otherwise Position is converted as NAD27
// on every call, starting from zone -1, and the result is not stored.
geodesy::UtmCoord UtmOf(const Annotation& a) {
  if (a.UTMCache.Zone >= 0) return a.UTMCache;
  geodesy::UtmCoord utm{0, 0, -1, geodesy::kNAD27};
  geodesy::TryLatLonToUTM(a.Position, geodesy::kNAD27, -1, utm);
  return utm;
}

// Value of one token; nullopt leaves the token in the text.
std::optional<std::string> ValueOf(Token t, const Annotation& a, const AnnotationEnvironment& env) {
  using namespace geodesy;
  switch (t) {
    // This is the level in parentheses: level 3 gives "(3)".
    case Token::Inc: return "(" + std::to_string(a.Level) + ")";
    case Token::UncFile: return a.SourceFile.empty() ? std::string() : maplib::FullPath(a.SourceFile).string();
    case Token::File: return a.SourceFile;
    case Token::FileName: return fs::path(a.SourceFile).filename().string();
    case Token::FilePath: {
      if (a.SourceFile.empty()) return std::string();
      std::string dir = maplib::FullPath(a.SourceFile).parent_path().string();
      if (dir.empty() || dir.back() != '/') dir += '/';
      return dir;
    }
    case Token::FileDate: {
      std::error_code ec;
      const auto when = fs::last_write_time(fs::path(a.SourceFile), ec);
      // A missing or unreadable file yields an empty string, so the token vanishes instead of
      // staying in the text.
      if (ec) return std::string();
      // g++ 12 has no clock_cast: carry the offset between the two clocks across.
      const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          when - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
      return env.TimeText(std::chrono::system_clock::to_time_t(sys));
    }
    case Token::WhatsThis: return a.WhatsThis;
    case Token::Utm: return FormatUTM(UtmOf(a), true, env.Display);
    case Token::Dms: return PairText(kFormatDMS, a.Position, true, env.Display);
    case Token::Dm: return PairText(kFormatDMm, a.Position, true, env.Display);
    case Token::D: return PairText(kFormatDd, a.Position, true, env.Display);
    case Token::C: return FormatCoordinate(env.CoorFormat, a.Position, true, env.Display);
    case Token::Rel: return a.RelText;
    case Token::Mgrs: return FormatCoordinate(kFormatMGRS1m, a.Position, true, env.Display);
    case Token::Area: return AreaToStr(env.AreaUnit, a.Style.AccumArea);
    case Token::SqFeet: return AreaToStr(kSquareFeet, a.Style.AccumArea);
    case Token::Acres: return AreaToStr(kAcres, a.Style.AccumArea);
    case Token::SqMiles: return AreaToStr(kSquareMiles, a.Style.AccumArea);
    case Token::SqMeters: return AreaToStr(kSquareMeters, a.Style.AccumArea);
    case Token::Hectares: return AreaToStr(kHectares, a.Style.AccumArea);
    case Token::Dist: return MetresText(env.DistUnits, a.Style.AccumDist);
    case Token::Feet: return MetresText(kFeet, a.Style.AccumDist);
    case Token::Yards: return MetresText(kYards, a.Style.AccumDist);
    case Token::Meters: return MetresText(kMeters, a.Style.AccumDist);
    case Token::Miles: return MetresText(kMiles, a.Style.AccumDist);
    case Token::Rods: return MetresText(kRods, a.Style.AccumDist);
    case Token::Chains: return MetresText(kChains, a.Style.AccumDist);
    case Token::Links: return MetresText(kLinks, a.Style.AccumDist);
    default: break;
  }
  // Land-survey forms: QQQ 6, QQ 0, BEST 1, NW 2, NE 3, SE 4, SW 5.
  static constexpr int kForms[] = {6, 0, 1, 2, 3, 4, 5};
  // Only the land-survey tokens reach this line, since every other case returns. For example,
  // PlsNE is at offset 4 from PlsQQQ, which selects form 3.
  const int form = kForms[static_cast<int>(t) - static_cast<int>(Token::PlsQQQ)];
  if (!env.LandSurveyText) return std::nullopt;
  return env.LandSurveyText(form, a.Position);
}

}  // namespace

std::string ExpandTokens(std::string_view text, const Annotation& annotation, const AnnotationEnvironment& env) {
  // A text without any '%' is copied without scanning.
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 32);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '%') {
      bool replaced = false;
      for (const TokenName& tn : kTokens) {
        const std::string_view name(tn.text);
        if (!MatchesAt(text, i, name)) continue;
        // When a value comes back, the whole token is consumed and scanning resumes after it, so
        // inserted text is never searched. On nullopt the loop still breaks, because no other name
        // can match here.
        if (auto value = ValueOf(tn.token, annotation, env)) {
          out += *value;
          i += name.size();
          replaced = true;
        }
        break;
      }
      if (replaced) continue;
    }
    // After an unfilled token, only its first '%' is copied here, so the scan looks inside the
    // token again. With no land-survey hook, "%PLSNW%FEET%" keeps "%PLSNW" and expands "%FEET%"
    // starting from the second sign.
    out += text[i++];
  }
  return out;
}

}  // namespace annotations
