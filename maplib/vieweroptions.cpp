#include "maplib/vieweroptions.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "maplib/configkeys.h"

namespace maplib {

namespace {

// A key kept in a member.
template <class T, class Stored = T>
struct Field {
  IniKey<T> key;
  Stored ViewerOptions::*member;
};

// One of a group of buttons of which one is down (scale, mouse tool): written as 1 when
// the member holds `value`, else 0.
template <class E>
struct Button {
  const char* section;
  const char* name;
  E ViewerOptions::*member;
  E value;
};

enum class Use {
  ReadWrite,
  ReadOnly,       // read, never written
  DefaultButton,  // its group's default: written, never read
};

struct OptionKey {
  std::variant<Field<bool>, Field<int>, Field<const char*, std::string>, Button<ScaleButton>, Button<MouseTool>> field;
  Use use = Use::ReadWrite;
};

// Every key of the map window, in the order they are written (new keys and sections are
// appended to the file in that order).
const OptionKey kOptionKeys[] = {
    {Field<bool>{kFactoryModeKey, &ViewerOptions::FactoryMode}, Use::ReadOnly},
    {Field<bool>{kAnnotateCollarsKey, &ViewerOptions::AnnotateCollars}},
    {Field<bool>{kAnnAllPositionsKey, &ViewerOptions::AnnAllPositions}},
    {Field<bool>{{kSecOptions, "CornerTicks", false}, &ViewerOptions::CornerTicks}},
    {Field<bool>{{kSecOptions, "DisplayNED", false}, &ViewerOptions::ShowElevationBox}},
    {Field<bool>{{kSecOptions, "ElevSmoothing", true}, &ViewerOptions::ElevationSmoothing}},
    {Field<int>{{kSecOptions, "ElevUnits", 0}, &ViewerOptions::ElevationUnit}},
    {Field<bool>{{kSecOptions, "PLS", false}, &ViewerOptions::PLS}},
    {Field<bool>{{kSecPLS, "WarningShown", false}, &ViewerOptions::PLSWarningShown}},
    {Field<bool>{{kSecOptions, "1KGrid", false}, &ViewerOptions::KilometreGrid}},
    {Field<bool>{{kSecOptions, "DispAutoHWP", true}, &ViewerOptions::ShowAutoAnnotations}},
    {Field<bool>{{kSecOptions, "DispWPName", false}, &ViewerOptions::ShowWaypointName}},
    {Field<bool>{{kSecOptions, "DispWPDesc", true}, &ViewerOptions::ShowWaypointDescription}},
    {Field<bool>{{kSecOptions, "DispWPNote", false}, &ViewerOptions::ShowWaypointNote}},
    {Field<bool>{{kSecOptions, "HighQualityDisp", true}, &ViewerOptions::HighQualityDisp}},
    {Field<int>{{kSecOptions, "PenColor", 16711680}, &ViewerOptions::PenColor}},  // blue
    {Field<int>{{kSecOptions, "PenWidth", 2}, &ViewerOptions::PenWidth}},
    {Field<int>{{kSecOptions, "DefCoorType", 1}, &ViewerOptions::PositionFormat}},
    {Field<int>{{kSecOptions, "SpikeDistanceDisplayType", 3}, &ViewerOptions::SpikeDistanceUnit}},  // miles
    {Field<bool>{{kSecOptions, "NWESLatLon", true}, &ViewerOptions::HemisphereLetters}},
    {Field<bool>{{kSecOptions, "DirAfterNum", false}, &ViewerOptions::LetterAfterNumber}},
    {Field<bool>{{kSecOptions, "LatFirst", true}, &ViewerOptions::LatFirst}},
    {Field<int>{kCacheSizeCodeKey, &ViewerOptions::CacheSizeCode}},
    {Field<int>{{kSecOptions, "AreaUnits", 0}, &ViewerOptions::AreaUnit}},

    {Field<int>{{kSecMainWindow, "Top", 5}, &ViewerOptions::Top}},
    {Field<int>{{kSecMainWindow, "Left", 5}, &ViewerOptions::Left}},
    {Field<int>{{kSecMainWindow, "Width", 0}, &ViewerOptions::Width}},
    {Field<int>{{kSecMainWindow, "Height", 0}, &ViewerOptions::Height}},
    {Field<bool>{{kSecMainWindow, "Maximized", false}, &ViewerOptions::Maximized}, Use::ReadOnly},
    // Buttons are read in this order; the first one down wins, none means the default.
    {Button<ScaleButton>{kSecMainWindow, "250K", &ViewerOptions::Scale, ScaleButton::Map250K}},
    {Button<ScaleButton>{kSecMainWindow, "100K", &ViewerOptions::Scale, ScaleButton::Map100K}},
    {Button<ScaleButton>{kSecMainWindow, "24K", &ViewerOptions::Scale, ScaleButton::Map24K}, Use::DefaultButton},
    {Button<MouseTool>{kSecMainWindow, "CursorBomb", &ViewerOptions::Tool, MouseTool::Bomb}, Use::DefaultButton},
    {Button<MouseTool>{kSecMainWindow, "CursorHand", &ViewerOptions::Tool, MouseTool::Hand}},
    {Button<MouseTool>{kSecMainWindow, "CursorZoom", &ViewerOptions::Tool, MouseTool::Zoom}},
    {Button<MouseTool>{kSecMainWindow, "CursorDraw", &ViewerOptions::Tool, MouseTool::Draw}},

    {Field<const char*, std::string>{{kSecExport, "Path", ""}, &ViewerOptions::ExportPath}},
    {Field<int>{{kSecDistArea, "AreaType", 0}, &ViewerOptions::AreaType}},
    {Field<int>{{kSecDistArea, "DistType", 0}, &ViewerOptions::DistType}},
};

template <class T>
constexpr bool kIsButton = false;
template <class E>
constexpr bool kIsButton<Button<E>> = true;

}  // namespace

ViewerOptions::ViewerOptions() {
  for (const OptionKey& k : kOptionKeys)
    std::visit(
        [&](const auto& f) {
          if constexpr (!kIsButton<std::remove_cvref_t<decltype(f)>>)
            this->*f.member = f.key.Default;
          else if (k.use == Use::DefaultButton)
            this->*f.member = f.value;
        },
        k.field);
}

void ViewerOptions::Read(const IniFile& ini) {
  const ViewerOptions defaults;
  *this = defaults;
  for (const OptionKey& k : kOptionKeys)
    std::visit(
        [&](const auto& f) {
          if constexpr (!kIsButton<std::remove_cvref_t<decltype(f)>>) {
            this->*f.member = ReadKey(ini, f.key);
          } else if (k.use != Use::DefaultButton && this->*f.member == defaults.*f.member) {
            // Only while no earlier button of the group was down.
            if (ini.ReadBool(f.section, f.name, false)) this->*f.member = f.value;
          }
        },
        k.field);
}

void ViewerOptions::Write(IniFile& ini) const {
  for (const OptionKey& k : kOptionKeys) {
    if (k.use == Use::ReadOnly) continue;
    std::visit(
        [&](const auto& f) {
          if constexpr (!kIsButton<std::remove_cvref_t<decltype(f)>>)
            WriteKey(ini, f.key, this->*f.member);
          else
            ini.WriteBool(f.section, f.name, this->*f.member == f.value);
        },
        k.field);
  }
}

namespace {
// The keys of a window's own bounds section.
const std::pair<const char*, int WindowBounds::*> kBoundsKeys[] = {{"Top", &WindowBounds::Top},
                                                                   {"Left", &WindowBounds::Left},
                                                                   {"Width", &WindowBounds::Width},
                                                                   {"Height", &WindowBounds::Height}};
}  // namespace

WindowBounds ReadWindowBounds(const IniFile& ini, const std::string& section, const WindowBounds& designed) {
  WindowBounds b;
  for (const auto& [name, member] : kBoundsKeys) b.*member = ini.ReadInteger(section, name, designed.*member);
  return b;
}

void WriteWindowBounds(IniFile& ini, const std::string& section, const WindowBounds& b) {
  for (const auto& [name, member] : kBoundsKeys) ini.WriteInteger(section, name, b.*member);
}

WindowBounds MainWindowBounds(const ViewerOptions& o, int screenWidth, int screenHeight) {
  WindowBounds b{o.Top, o.Left, o.Width, o.Height};
  if (b.Width <= 0) b.Width = screenWidth - 10;
  if (b.Height <= 0) b.Height = screenHeight - 25;
  return b;
}

WindowBounds DefaultMainWindowBounds(int screenWidth, int screenHeight) {
  WindowBounds b;
  b.Top = 5;
  b.Left = 5;
  b.Width = screenWidth - 10;
  b.Height = screenHeight - b.Top - 25;
  return b;
}

WindowBounds DefaultLoggerBounds(int screenWidth, int screenHeight) {
  WindowBounds b;
  b.Width = screenWidth / 4;
  b.Height = screenHeight / 4;
  b.Left = screenWidth - b.Width - 5;
  b.Top = screenHeight - b.Height - 25;
  return b;
}

}  // namespace maplib
