/*
 * Drives every map-window option from the single table kOptionKeys. Each entry pairs an ini key,
 * or a button's section and name, with a ViewerOptions member, together with how it is used and
 * whether the options dialog shares it. The constructor, ReadKeys and WriteKeys each walk the
 * table and visit the variant, so a new key is a new table row. Filter functions pick all rows or
 * the dialog's rows. Window bounds use a small table of their own, and the default placements are
 * computed from the screen size.
 */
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
  // Section, name and default, read and written through ReadKey and WriteKey.
  IniKey<T> key;
  // Stored differs from T for text: the key's default is a const char* while the member is a
  // std::string.
  Stored ViewerOptions::*member;
};

// One of a group of buttons of which one is down (scale, mouse tool): written as 1 when
// the member holds `value`, else 0.
template <class E>
struct Button {
  // The key is a plain bool in the file; all buttons of a group share one member, and each entry
  // names the value it stands for.
  const char* section;
  const char* name;
  E ViewerOptions::*member;
  E value;
};

// ReadOnly rows are skipped by WriteKeys. A DefaultButton row is skipped by ReadKeys and only sets
// the constructor's value, so its button is down exactly when no other button of its group was
// read as down.
enum class Use {
  ReadWrite,
  ReadOnly,       // read, never written
  DefaultButton,  // its group's default: written, never read
};

// Who besides the map window reads and writes the key.
enum class Owner {
  MapWindow,      // only at the map window's start and end
  OptionsDialog,  // also when the options dialog is made, cancelled and hidden
};

struct OptionKey {
  // Each alternative is a distinct type, so the visitors pick the field or button code at compile
  // time.
  std::variant<Field<bool>, Field<int>, Field<const char*, std::string>, Button<ScaleButton>, Button<MouseTool>> field;
  Use use = Use::ReadWrite;
  Owner owner = Owner::MapWindow;
};

// Short names keep the table rows compact.
constexpr Use kRW = Use::ReadWrite;
constexpr Owner kDialog = Owner::OptionsDialog;

// Every key of the map window, in the order they are written (new keys and sections are
// appended to the file in that order).
const OptionKey kOptionKeys[] = {
    {Field<bool>{kFactoryModeKey, &ViewerOptions::FactoryMode}, Use::ReadOnly},
    {Field<bool>{kAnnotateCollarsKey, &ViewerOptions::AnnotateCollars}, kRW, kDialog},
    {Field<bool>{kAnnAllPositionsKey, &ViewerOptions::AnnAllPositions}, kRW, kDialog},
    {Field<bool>{{kSecOptions, "CornerTicks", false}, &ViewerOptions::CornerTicks}, kRW, kDialog},
    {Field<bool>{{kSecOptions, "DisplayNED", false}, &ViewerOptions::ShowElevationBox}, kRW, kDialog},
    {Field<bool>{{kSecOptions, "ElevSmoothing", true}, &ViewerOptions::ElevationSmoothing}},
    {Field<int>{{kSecOptions, "ElevUnits", 0}, &ViewerOptions::ElevationUnit}, kRW, kDialog},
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
    {Field<bool>{{kSecOptions, "NWESLatLon", true}, &ViewerOptions::HemisphereLetters}, kRW, kDialog},
    {Field<bool>{{kSecOptions, "DirAfterNum", false}, &ViewerOptions::LetterAfterNumber}, kRW, kDialog},
    {Field<bool>{{kSecOptions, "LatFirst", true}, &ViewerOptions::LatFirst}, kRW, kDialog},
    {Field<int>{kCacheSizeCodeKey, &ViewerOptions::CacheSizeCode}, kRW, kDialog},
    {Field<int>{{kSecOptions, "AreaUnits", 0}, &ViewerOptions::AreaUnit}, kRW, kDialog},
    {Field<const char*, std::string>{{kSecOptions, "CustomCoorName", ""}, &ViewerOptions::CustomCoorName}, kRW,
     kDialog},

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

// Tells the visitors' if constexpr whether an alternative is a Button of any enum.
template <class T>
constexpr bool kIsButton = false;
template <class E>
constexpr bool kIsButton<Button<E>> = true;

}  // namespace

// Fields take their key's default. Among buttons only DefaultButton rows assign, so Scale starts
// as Map24K and Tool as Bomb.
ViewerOptions::ViewerOptions() {
  for (const OptionKey& k : kOptionKeys)
    std::visit(
        [&](const auto& f) {
          // remove_cvref_t strips the const& of the visited alternative so the kIsButton
          // specialisation matches.
          if constexpr (!kIsButton<std::remove_cvref_t<decltype(f)>>)
            this->*f.member = f.key.Default;
          else if (k.use == Use::DefaultButton)
            this->*f.member = f.value;
        },
        k.field);
}

namespace {

bool Any(const OptionKey&) { return true; }
bool DialogKey(const OptionKey& k) { return k.owner == Owner::OptionsDialog; }

// Reads the keys `wanted` picks into `o`. A button is read only while no earlier button
// of its group is down, so `o` starts from the defaults when buttons are read.
void ReadKeys(ViewerOptions& o, const IniFile& ini, bool (*wanted)(const OptionKey&)) {
  // A fresh set, used to tell whether a group's member still holds its default, meaning no earlier
  // button of the group was down.
  const ViewerOptions defaults;
  for (const OptionKey& k : kOptionKeys) {
    if (!wanted(k)) continue;
    std::visit(
        [&](const auto& f) {
          if constexpr (!kIsButton<std::remove_cvref_t<decltype(f)>>) {
            o.*f.member = ReadKey(ini, f.key);
          } else if (k.use != Use::DefaultButton && o.*f.member == defaults.*f.member) {
            if (ini.ReadBool(f.section, f.name, false)) o.*f.member = f.value;
          }
        },
        k.field);
  }
}

void WriteKeys(const ViewerOptions& o, IniFile& ini, bool (*wanted)(const OptionKey&)) {
  for (const OptionKey& k : kOptionKeys) {
    // Each button row writes its own key, and only the row matching the member writes 1, so one
    // button per group is written as down.
    if (k.use == Use::ReadOnly || !wanted(k)) continue;
    std::visit(
        [&](const auto& f) {
          if constexpr (!kIsButton<std::remove_cvref_t<decltype(f)>>)
            WriteKey(ini, f.key, o.*f.member);
          else
            ini.WriteBool(f.section, f.name, o.*f.member == f.value);
        },
        k.field);
  }
}

}  // namespace

void ViewerOptions::Read(const IniFile& ini) {
  *this = ViewerOptions();
  ReadKeys(*this, ini, Any);
}

void ViewerOptions::Write(IniFile& ini) const { WriteKeys(*this, ini, Any); }

// No reset here, so members outside the dialog keep what they hold. The dialog rows include no
// buttons, so the default test never comes into play.
void ViewerOptions::ReadOptionsDialogKeys(const IniFile& ini) { ReadKeys(*this, ini, DialogKey); }

void ViewerOptions::WriteOptionsDialogKeys(IniFile& ini) const { WriteKeys(*this, ini, DialogKey); }

namespace {
// The keys of a window's own bounds section.
const std::pair<const char*, int WindowBounds::*> kBoundsKeys[] = {{"Top", &WindowBounds::Top},
                                                                   {"Left", &WindowBounds::Left},
                                                                   {"Width", &WindowBounds::Width},
                                                                   {"Height", &WindowBounds::Height}};
}  // namespace

WindowBounds ReadWindowBounds(const IniFile& ini, const std::string& section, const WindowBounds& designed) {
  WindowBounds b;
  // Each missing key falls back to that member of `designed`.
  for (const auto& [name, member] : kBoundsKeys) b.*member = ini.ReadInteger(section, name, designed.*member);
  return b;
}

void WriteWindowBounds(IniFile& ini, const std::string& section, const WindowBounds& b) {
  for (const auto& [name, member] : kBoundsKeys) ini.WriteInteger(section, name, b.*member);
}

WindowBounds MainWindowBounds(const ViewerOptions& o, int screenWidth, int screenHeight) {
  WindowBounds b{o.Top, o.Left, o.Width, o.Height};
  // Example: on a 1920 x 1080 screen, a width and height of 0 give 1910 x 1055, while Top and Left
  // stay as read.
  if (b.Width <= 0) b.Width = screenWidth - 10;
  if (b.Height <= 0) b.Height = screenHeight - 25;
  return b;
}

WindowBounds DefaultMainWindowBounds(int screenWidth, int screenHeight) {
  WindowBounds b;
  b.Top = 5;
  b.Left = 5;
  b.Width = screenWidth - 10;
  // With Top 5 this is 1080 - 5 - 25 = 1050 on a 1080-high screen, 5 less than MainWindowBounds'
  // fallback, which ignores Top.
  b.Height = screenHeight - b.Top - 25;
  return b;
}

WindowBounds DefaultLoggerBounds(int screenWidth, int screenHeight) {
  WindowBounds b;
  b.Width = screenWidth / 4;
  b.Height = screenHeight / 4;
  // Example: on a 1920 x 1080 screen the logger is 480 x 270 at left 1435 and top 785.
  b.Left = screenWidth - b.Width - 5;
  b.Top = screenHeight - b.Height - 25;
  return b;
}

}  // namespace maplib
