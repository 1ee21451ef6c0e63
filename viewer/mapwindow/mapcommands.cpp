// The map window's menus, one row per command, in the order they are shown. A later
// command is present with its key and disabled until its part arrives.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalBlocker>

#include "viewer/help/help.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapinfo/mapinfowindow.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/commandtable.h"
#include "viewer/mapwindow/mapwindow.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/programlinks/companionprograms.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {

using P = MapWindowParts;
using Fit = ViewGeometry::Fit;

// Each View zoom row instantiates this template with its fit mode and percent, which gives a plain
// function matching the Run pointer type. The percent matters for Fit::Percent and stays at 100
// for Page and Width. The centre is saved after fitting, so the navigator's RestoreMapCenter, used
// after a factory reload, comes back to the view that was just chosen.
template <Fit mode, int percent = 100>
void Zoom(P& p) {
  p.navigator.FitMap(mode, percent);
  p.navigator.SaveMapCenter();
}

// This only asks Qt to repaint the viewport. That is enough for options the overlay reads into its
// render parameters on every draw, such as the kilometre grid and the waypoint name, description
// and note flags.
void Redraw(P& p) { p.view.viewport()->update(); }

}  // namespace

const std::vector<MenuCommand>& MapCommands() {
  // The table is built once on first call and kept for the program's life. BuildMenus follows its
  // order, so menus appear where their first row stands. The "Factory" Submenu row must come
  // before the "&Tools/Factory" rows, or those rows would form a separate top-level menu. Keys
  // that are repeated here, like Alt+F1 and Ctrl+W for resetting window sizes, give the same
  // command two shortcuts.
  static const std::vector<MenuCommand> commands = {
      Do("&File", "&Open Map Set...", "",
         [](P& p) {
           // The window may have no openMapSet callback set; the command then does nothing.
           if (p.window.openMapSet) p.window.openMapSet();
         }),
      Do("&File", "Open &Mosaika Map...", "Ctrl+B", [](P& p) { p.loader.OpenMosaikaDialog(); }),
      Do("&File", "&Import Maps...", "", [](P& p) { p.importMaps.Run(); }),
      Separator("&File"),
      Do("&File", "N&ew Annotation File", "Ctrl+N", [](P& p) { p.annotations.NewAnnotationFile(); }),
      Do("&File", "&Open Annotation File...", "Ctrl+O", [](P& p) { p.annotations.OpenAnnotationsDialog(); }),
      Do("&File", "&Save Annotations", "Ctrl+S", [](P& p) { p.annotations.SaveAnnotations(); }),
      Do("&File", "Save Annotations &As...", "Ctrl+A", [](P& p) { p.annotations.SaveAnnotationsAs(); }),
      Do("&File", "E&xport Annotations...", "", [](P& p) { p.annotations.ExportAnnotationsDialog(); }),
      Separator("&File"),
      Do("&File", "&Export Map to GIS/CAD...", "", [](P& p) { p.mapExport.Run(MapExportCommand::Preset::Gis); }),
      // Ctrl+C is the window's: a focused text box (the zoom box) still copies its text first.
      Do("&File", "E&xport Map to Clipboard, File or GIS", "Ctrl+C",
         [](P& p) { p.mapExport.Run(MapExportCommand::Preset::AsLeft); }),
      Do("&File", "&Setup Printer, Map Scale...", "Ctrl+R", [](P& p) { p.print.ShowScaleDialog(); }),
      Do("&File", "Print &Viewed Map", "Ctrl+P", [](P& p) { p.print.PrintViewedMap(); }),
      Do("&File", "&Print Entire Map", "", [](P& p) { p.print.PrintEntireMap(); }),
      Check(
          "&File", "&Print Preview", "", [](const P& p) { return p.print.Preview(); },
          [](P& p, bool on) { p.print.SetPreview(on); }, [](P& p, QAction& a) { p.print.SetPreviewAction(&a); }),
      Separator("&File"),
      Do("&File", "E&xit", "Alt+F4", [](P& p) { p.window.close(); }),

      Do("&Edit", "&Copy Cursor Position to Clipboard", "Ctrl+X", [](P& p) { p.panels.CopyCursorPosition(); }),
      Do(
          "&Edit", "Copy &PLS position to Clipboard", "Ctrl+Z", [](P& p) { p.landSurvey.CopyToClipboard(); },
          [](P& p, QAction& a) {
            // The land-survey part keeps the copy action and is refreshed straight away, so it can
            // set that action up for the map that is current when the menu is built.
            p.landSurvey.SetCopyAction(&a);
            p.landSurvey.Refresh();
          }),
      Separator("&Edit"),
      Do("&Edit", "Add Current Location to &Waypoint List...", "F2", [](P& p) { p.waypoints.AddThroughEditor(); }),
      Do("&Edit", "&Edit Nearest Waypoint", "Shift+F2", [](P& p) { p.waypoints.EditNearest(p.cursor.mouse); }),
      Do("&Edit", "&Quick Add Current Location to Waypoints", "F7", [](P& p) { p.waypoints.QuickAdd(); }),
      Do("&Edit", "Ed&it Annotation Source...", "F8", [](P& p) { p.waypointWindows.ShowSourceEditor(p); }),
      Separator("&Edit"),
      Do("&Edit", "{&Measurement Spike} = Current Location", "F6", [](P& p) { p.spike.SetSpikeAtCursor(); }),
      Do(
          "&Edit", "[ Zero Traced Distance ]", "F5", [](P& p) { p.traces.ZeroTracedDistance(); },
          [](P&, QAction& a) { a.setToolTip("Reset the traced distance"); }),

      Do("&View", "&Fit On Page", "Alt+0", Zoom<Fit::Page>),
      Do("&View", "Page Wi&dth", "", Zoom<Fit::Width>),
      Do("&View", "&400 %", "Alt+4", Zoom<Fit::Percent, 400>),
      Do("&View", "&200 %", "Alt+2", Zoom<Fit::Percent, 200>),
      Do("&View", "150 %", "", Zoom<Fit::Percent, 150>),
      Do("&View", "&100 %  (Home)", "Alt+1", Zoom<Fit::Percent, 100>),
      Do("&View", "&75 %", "Alt+7", Zoom<Fit::Percent, 75>),
      Do("&View", "&50 %", "Alt+5", Zoom<Fit::Percent, 50>),
      Do("&View", "25 %", "", Zoom<Fit::Percent, 25>),
      Separator("&View"),
      Do(
          "&View", "Change &Map Scales", "F9", [](P& p) { p.navigator.NextMapTypeClick(); },
          [](P& p, QAction& a) { p.scales.SetMenuAction(&a); }),
      Check(
          "&View", "Display UTM 1K/10K &Grid", "Alt+G", [](const P& p) { return p.options.KilometreGrid; },
          [](P& p, bool on) {
            // The flag is read by the overlay on the next draw; changing it alone would not
            // repaint.
            p.options.KilometreGrid = on;
            Redraw(p);
          }),
      Check(
          "&View", "High &Quality Display", "Alt+Q", [](const P& p) { return p.options.HighQualityDisp; },
          [](P& p, bool on) { p.view.SetSmoothing(on); }),
      Check(
          "&View", "Smooth Elevation Grid", "", [](const P& p) { return p.options.ElevationSmoothing; },
          [](P& p, bool on) {
            // Smoothing changes the elevation shown in the panels rather than the map image, so
            // the panel is refreshed instead of the viewport.
            p.options.ElevationSmoothing = on;
            p.panels.ShowElevation();
          },
          [](P& p, QAction& a) { p.panels.SetSmoothingAction(&a); }),
      Check(
          "&View", "Display Township Range Section", "Ctrl+Alt+T", [](const P& p) { return p.landSurvey.Shown(); },
          [](P& p, bool on) { p.landSurvey.SetShown(on); },
          [](P& p, QAction& a) {
            // As with the copy action above, the display action is handed over first and then
            // Refresh runs with it known.
            p.landSurvey.SetDisplayAction(&a);
            p.landSurvey.Refresh();
          }),
      Do("&View", "&Refresh Display", "Alt+R", Redraw),
      Separator("&View"),
      Check(
          "&View", "Display Map &Annotations", "Ctrl+Alt+A", [](const P& p) { return p.overlay.Shown(); },
          [](P& p, bool on) { p.overlay.SetShown(on); }, [](P& p, QAction& a) { p.overlay.SetMenuAction(&a); }),
      Check(
          "&View", "Display A&uto Annotations", "Ctrl+Alt+U", [](const P& p) { return p.options.ShowAutoAnnotations; },
          [](P& p, bool on) {
            // Unlike the waypoint flags, auto annotations go through the annotation document,
            // which is told of the change rather than the view being repainted.
            p.options.ShowAutoAnnotations = on;
            p.annotations.AutomaticAnnotationsChanged();
          },
          [](P& p, QAction& a) {
            // Hidden (and off) when the automatic-annotation folder holds no annotation file.
            if (AnnotationDocument::AnyAutomaticFile(p.session.Config.AutoHWPDir)) return;
            // Signals are blocked so that unchecking does not run the toggle handler, and with it
            // AutomaticAnnotationsChanged, while the menu is being built.
            QSignalBlocker block(&a);
            // The action's initial check came from ShowAutoAnnotations just before this callback,
            // so it may be checked here.
            a.setChecked(false);
            a.setVisible(false);
            // The option is cleared by hand because the blocked toggle handler would otherwise
            // have been the one to clear it.
            p.options.ShowAutoAnnotations = false;
          }),
      Check(
          "&View", "Waypoint &Name", "Alt+N", [](const P& p) { return p.options.ShowWaypointName; },
          [](P& p, bool on) {
            // Names, descriptions and notes are read into the render parameters on every screen
            // draw, so setting the flag and repainting is all this row and the two below need.
            p.options.ShowWaypointName = on;
            Redraw(p);
          }),
      Check(
          "&View", "Waypoint &Description", "Alt+D", [](const P& p) { return p.options.ShowWaypointDescription; },
          [](P& p, bool on) {
            p.options.ShowWaypointDescription = on;
            Redraw(p);
          }),
      Check(
          "&View", "Waypoint No&tes", "Alt+T", [](const P& p) { return p.options.ShowWaypointNote; },
          [](P& p, bool on) {
            p.options.ShowWaypointNote = on;
            Redraw(p);
          }),
      Do("&View", "&Clear System Annotations", "Alt+C", [](P& p) { p.annotations.ClearSystemAnnotations(); }),
      Separator("&View"),
      Do("&View", "Reset All &Window Sizes", "Alt+F1", [](P& p) { p.window.ResetAllWindowSizes(); }),

      Do("&Search", "Search by &Place or Feature Name...", "Alt+P", [](P& p) { p.placeSearch.Show(p); }),
      Do("&Search", "Search by Location or &Map Name...", "Alt+M", [](P& p) { p.window.ShowMapSearch(); }),
      Do("&Search", "Search by Coordinate &Location...", "Alt+L", [](P& p) { p.window.ShowCoordinateSearch(); }),
      Do("&Search", "Search &Waypoint List...", "Alt+W", [](P& p) { p.waypointWindows.ShowList(p); }),
      Do(
          "&Search", "Jump to {Measurement Spi&ke}", "Alt+K", [](P& p) { p.spike.JumpToMeasurementSpike(); },
          [](P&, QAction& a) { a.setToolTip("Center {Measurement Spike} on screen."); }),

      Do("&Tools", "&Bombsight Tool", "B", [](P& p) { p.tools.Press(maplib::MouseTool::Bomb); }),
      Do("&Tools", "&Drag Hand Tool", "D", [](P& p) { p.tools.Press(maplib::MouseTool::Hand); }),
      Do("&Tools", "&Zoom In Tool", "Z", [](P& p) { p.tools.Press(maplib::MouseTool::Zoom); }),
      Do("&Tools", "&Pencil Tool", "P", [](P& p) { p.tools.Press(maplib::MouseTool::Draw); }),
      Do("&Tools", "&Color", "Ctrl+Shift+C", [](P& p) { p.traces.ChoosePenColour(); }),
      Submenu("&Tools", "&Width", [](P& p, QMenu& m) { p.traces.FillPenWidthMenu(m); }),
      Separator("&Tools"),
      Do("&Tools", "Coordinate, S&ystem Options...", "Alt+Y", [](P& p) { p.window.ShowOptions(); }),
      Do("&Tools", "&GPS Tool", "Ctrl+Shift+G", [](P& p) { RunCompanionProgram(p.window, kGpsToolProgram); }),
      Do("&Tools", "&Mosaika", "Ctrl+Shift+B", [](P& p) { RunCompanionProgram(p.window, kSeamerProgram); }),
      Separator("&Tools"),
      Submenu("&Tools", "Factory", nullptr, [](P& p, QAction& a) { a.setVisible(p.session.Config.FactoryMode); }),
      Do("&Tools/Factory", "View MIEditor", "", [](P& p) { p.factory.ViewEditor(); }),
      Do("&Tools/Factory", "Fix UTM Map Corners", "F11", [](P& p) { p.factory.FixUTMMapCorners(); }),
      Do("&Tools/Factory", "Move LR Corner (FACTORY)", "Alt+F12", [](P& p) { p.factory.MoveLRCorner(); }),
      Do("&Tools/Factory", "Reproject NAD83 to NAD27", "F12", [](P& p) { p.factory.ReprojectNAD83ToNAD27(); }),
      Do("&Tools/Factory", "Special Export", "", [](P& p) { p.mapExport.Run(MapExportCommand::Preset::Special); }),
      Later("&Tools/Factory", "Add Color"),

      Do("&Help", "&Help on Cartavo", "", [](P& p) { OpenHelp(p.session.Config.HelpFile); }),
      Do("&Help", "Detailed Map &Information...", "",
         [](P& p) { ShowDetailedMapInformation(&p.window, p.session.CurrentMapIndex, p.session.CurrentMap, p.table); }),
      Do("&Help", "System Information &Logger...", "",
         [](P& p) {
           // show alone can leave an already open logger behind other windows; raise brings it to
           // the front.
           p.logger.show();
           p.logger.raise();
         }),
      Later("&Help", "&About Cartavo"),

      // Keys without a menu entry: actions of the window itself.
      Do("", "Copy Map&name to Clipboard", "Ctrl+Shift+X",
         [](P& p) { QGuiApplication::clipboard()->setText(ToQt(p.session.CurrentMap.MapName)); }),
      Do("", "Copy Map Filename to Clipboard", "Ctrl+Shift+Z",
         [](P& p) { QGuiApplication::clipboard()->setText(ToQt(p.session.CurrentMap.Filename)); }),
      Do("", "Next Coordinate Style", "F3", [](P& p) { p.panels.NextCoordinateStyle(); }),
      Do("", "Next Distance Unit", "F4", [](P& p) { p.spike.NextDistanceUnit(); }),
      Do("", "Reset All Window Sizes", "Ctrl+W", [](P& p) { p.window.ResetAllWindowSizes(); }),
  };
  // A reference to the static table is returned, so callers share one copy and must not outlive
  // the program.
  return commands;
}

}  // namespace viewer
