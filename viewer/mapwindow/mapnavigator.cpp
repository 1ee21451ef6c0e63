/*
 * Moves the view among maps and positions. ShowLatLon, ShowUTM and LoadMapByName look up a table
 * index, trying the user's series first and then any series. They have MapLoader show that map,
 * then fit and centre the view. viewCenter_ keeps the view centre as a UTM position so that key
 * zooms can recentre on the same ground. Each user move of the centre therefore ends with
 * SaveMapCenter. Scale buttons, F9 and double-clicks on the collar fall back to AskForScale's
 * dialog when no exact map fits. A CurrentMapIndex of -1 stops most of these early.
 */
#include "viewer/mapwindow/mapnavigator.h"

#include <algorithm>

#include "common/text1252.h"
#include "geodesy/coordformat.h"
#include "geodesy/coordparse.h"
#include "geodesy/utm.h"
#include "maplib/mapsets.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/mapcoords.h"
#include "viewer/mapwindow/mapcursor.h"
#include "viewer/mapwindow/maploader.h"
#include "viewer/mapwindow/scalebuttons.h"
#include "viewer/mapwindow/scaledialog.h"
#include "viewer/qtext.h"

namespace viewer {

MapNavigator::MapNavigator(QWidget& window, MapView& view, maplib::Session& session, maplib::MapTable& table,
                           const maplib::ViewerOptions& options, maplib::UserInterface& ui, const LogWindow& logger,
                           MapLoader& loader, ScaleButtons& scales, const MapCursor& cursor,
                           annotations::AnnotationSet& set)
    : window_(window),
      view_(view),
      session_(session),
      table_(table),
      options_(options),
      ui_(ui),
      logger_(logger),
      loader_(loader),
      scales_(scales),
      cursor_(cursor),
      set_(set) {}

bool MapNavigator::ShowLatLon(const geodesy::LatLon& ll, int percent) {
  // A new map is looked up only when none is shown or the position lies off the current map.
  // Otherwise the current map is only refitted and recentred.
  if (session_.CurrentMapIndex == -1 || !maplib::PointInMap(ll, session_.CurrentMap)) {
    int index = table_.FindMapAnyScale(ll, scales_.UsersMapType());
    // kMapUnknown widens the search to maps of any series.
    if (index < 0) index = table_.FindMapAnyScale(ll, maplib::kMapUnknown);
    if (index < 0 || !loader_.ShowMap(index)) return false;
  }
  FitMap(ViewGeometry::Fit::Percent, percent);
  // The pixel comes from the record that ShowMap has just installed, when it changed maps.
  const maplib::ImagePoint p = LatLonToPixel(session_.CurrentMap, ll);
  CenterMapAt(static_cast<double>(p.x), static_cast<double>(p.y));
  SaveMapCenter();
  return true;
}

void MapNavigator::ShowUTM(const geodesy::UtmCoord& utm, int percent) {
  int index = table_.FindMapAtUTMAnyScale(utm, scales_.UsersMapType());
  if (index < 0) index = table_.FindMapAtUTMAnyScale(utm, maplib::kMapUnknown);
  // When no map holds the position, the current map stays and is still fitted and centred. Only a
  // failed ShowMap stops here.
  if (index >= 0 && index != session_.CurrentMapIndex && !loader_.ShowMap(index)) return;
  FitMap(ViewGeometry::Fit::Percent, percent);
  // A position given in another zone than the map's is carried into the map's zone
  // before it becomes a pixel.
  geodesy::UtmCoord inMapZone = utm;
  // For example, a zone 13 position shown on a zone 12 map is converted to latitude and longitude
  // and back into zone 12. If either conversion fails, the given coordinates are used unchanged.
  if (session_.CurrentMap.UTMZone > 0 && utm.Zone != session_.CurrentMap.UTMZone) {
    geodesy::LatLon ll;
    if (geodesy::TryUTMToLatLon(utm, geodesy::kNAD27, ll))
      geodesy::TryLatLonToUTM(ll, geodesy::kNAD27, session_.CurrentMap.UTMZone, inMapZone);
  }
  const maplib::ImagePoint p = maplib::UTMToPixel(session_.CurrentMap, inMapZone.Easting, inMapZone.Northing);
  CenterMapAt(static_cast<double>(p.x), static_cast<double>(p.y));
  SaveMapCenter();
}

bool MapNavigator::LoadMapByName(const std::string& name) {
  // A Mosaika map by its path (the file with its ".MI" beside it).
  if (maplib::IsMosaikaRestore(name)) {
    if (!loader_.LoadMosaika(name)) return false;
    FitMap(ViewGeometry::Fit::Page, 100);
    return true;
  }
  int index = table_.FindMapByName(name, scales_.UsersMapType());
  if (index < 0) index = table_.FindMapByName(name, maplib::kMapUnknown);
  if (index < 0 || !loader_.ShowMap(index)) return false;
  FitMap(ViewGeometry::Fit::Page, 100);
  return true;
}

bool MapNavigator::GotoPlaceInString(const std::string& text, const std::string& caller) {
  try {
    // Any exception from trimming or parsing is caught below, and the call returns false.
    const std::string line = common::Trim(text);
    if (line.empty()) return false;
    // The coordinate is what comes before the waypoint text, as the annotation reader
    // cuts a line.
    const std::string coordinate = common::Trim(std::string_view(line).substr(0, line.find(';')));
    geodesy::LatLon ll;
    std::string comment, cleaned;
    // The window is shown and the status set only when the position was actually shown.
    if (geodesy::ParseCoordinate(line, ll, comment, cleaned, session_.Parser) && ShowLatLon(ll, 100)) {
      window_.show();
      ui_.Status(coordinate + " shown.");
      if (logger_.Logging()) ui_.Log(caller + " positioned map display to " + coordinate);
      return true;
    }
    ui_.Status("Unable to find a coordinate on this line.");
    if (logger_.Logging())
      ui_.Log(caller + " could not find a valid coordinate on line \"" + coordinate + " to jump to.");
  } catch (const std::exception&) {
    // A line that cannot be shown leaves the view as it was.
  }
  return false;
}

int MapNavigator::FitMap(ViewGeometry::Fit mode, double percent) {
  // The view returns the percentage it settled on. The session keeps it, and the coordinate search
  // reuses it.
  const int z = view_.FitMap(mode, percent);
  session_.CurrentZoom = z;
  return z;
}

void MapNavigator::CenterMapAt(double x, double y) { view_.CenterMapAt(x, y); }

void MapNavigator::SaveMapCenter() {
  // With no map, viewCenter_ keeps its earlier value.
  if (session_.CurrentMapIndex == -1) return;
  const PixelPoint c = view_.PictureCenter();
  viewCenter_ = PixelToUTM(session_.CurrentMap, c.x, c.y);
}

void MapNavigator::RestoreMapCenter() {
  // A zone of -1, the initial value, means no centre has been saved yet.
  if (viewCenter_.Zone < 0 || !view_.HasImage()) return;
  const maplib::ImagePoint p = maplib::UTMToPixel(session_.CurrentMap, viewCenter_.Easting, viewCenter_.Northing);
  // Recentres only when the saved ground point falls inside the current image, for example not
  // after a change to a map that does not hold it.
  if (p.x >= 0 && p.y >= 0 && p.x < view_.Image().Width() && p.y < view_.Image().Height())
    CenterMapAt(static_cast<double>(p.x), static_cast<double>(p.y));
}

void MapNavigator::ApplyZoomText(const QString& text) {
  // Uppercase matching accepts "fit" or "Fit On Page". The words are tested in the order FIT,
  // WIDTH, HEIGHT.
  const std::string t = common::UpperAscii(FromQt(text));
  if (t.find("FIT") != std::string::npos)
    FitMap(ViewGeometry::Fit::Page);
  else if (t.find("WIDTH") != std::string::npos)
    FitMap(ViewGeometry::Fit::Width);
  else if (t.find("HEIGHT") != std::string::npos)
    FitMap(ViewGeometry::Fit::Height);
  else {
    std::string digits;
    // Keeps only digits and dots, so "150 %" becomes "150". Text such as "abc" leaves nothing,
    // which fails to convert, is logged, and zooms to 100 %.
    for (char c : t)
      if ((c >= '0' && c <= '9') || c == '.') digits += c;
    bool ok = false;
    const double v = QString::fromStdString(digits).toDouble(&ok);
    if (!ok) ui_.Log("User typed unknown zoom: '" + FromQt(text) + "'");
    FitMap(ViewGeometry::Fit::Percent, ok ? v : 100);
  }
  SaveMapCenter();
}

void MapNavigator::MapTypeClick(int type) {
  if (session_.CurrentMapIndex == -1) return;
  // The current zoom is carried over to the new map by ShowLatLon below.
  const int zoom = view_.Scale();
  const PixelPoint c = view_.PictureCenter();
  geodesy::LatLon ll;
  if (!PixelToLatLon(session_.CurrentMap, c.x, c.y, ll)) return;
  // An exact map of the chosen series at the view centre is used directly; otherwise the user
  // picks one in the dialog.
  int index = table_.FindMapExactly(ll, type);
  if (index < 0) index = AskForScale(ll);
  if (index >= 0 && loader_.ShowMap(index)) ShowLatLon(ll, zoom);
  // Runs on every path past the early returns, so the buttons end up showing the current map's
  // series even after a cancel or a failure.
  scales_.SetMapScale();
}

void MapNavigator::NextMapTypeClick() {
  if (session_.CurrentMapIndex == -1) return;
  const int zoom = view_.Scale();
  // Uses the position under the mouse when it is on the map, and the view centre otherwise.
  geodesy::LatLon ll = cursor_.latLon;
  if (!cursor_.onMap) {
    const PixelPoint c = view_.PictureCenter();
    if (!PixelToLatLon(session_.CurrentMap, c.x, c.y, ll)) return;
  }
  const int index = AskForScale(ll);
  if (index >= 0 && loader_.ShowMap(index)) ShowLatLon(ll, zoom);
}

int MapNavigator::AskForScale(const geodesy::LatLon& ll) {
  const std::string position = geodesy::FormatCoordinate(options_.PositionFormat, ll, true);
  const std::vector<ScaleChoice> choices = ScaleChoices(table_, ll);
  if (choices.empty()) {
    ui_.Message(maplib::MessageKind::Information, NoMapAtCursorText(position));
    return -1;
  }
  ScaleDialog dialog(position, choices, session_.CurrentMapIndex, &window_);
  // On Cancel the current index comes back. ShowMap then returns true at once, and ShowLatLon only
  // recentres.
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen() < 0) return session_.CurrentMapIndex;
  return ChoiceMapIndex(table_, choices[static_cast<size_t>(dialog.Chosen())].text);
}

void MapNavigator::DoubleClickAt(const QPoint& p) {
  // MapDrawn becomes true once the cursor has moved over the shown map.
  if (!session_.MapDrawn) {
    ui_.Status("Please wait for current map to draw before changing map.");
    if (logger_.Logging()) ui_.Log("Unable to process double-click request for new map: current map not yet defined.");
    return;
  }
  const PixelPoint px = view_.ViewToImage(p);
  geodesy::LatLon ll;
  if (!PixelToLatLon(session_.CurrentMap, px.x, px.y, ll)) return;
  // Inside the neatline the double-click only recentres. On the collar the neighbouring map
  // holding that point is looked for.
  if (WithinNeatline(session_.CurrentMap, ll)) {
    CenterMapAt(px.x, px.y);
    SaveMapCenter();
    return;
  }
  int index = table_.FindMapExactly(ll, scales_.UsersMapType());
  if (index < 0) index = AskForScale(ll);
  // The place is marked only when the new map is shown and positioned.
  if (index >= 0 && loader_.ShowMap(index) && ShowLatLon(ll, view_.Scale())) MarkDoubleClick(ll);
}

void MapNavigator::MarkDoubleClick(const geodesy::LatLon& ll) {
  set_.ClearAnnotations(annotations::kKindSystem, false);
  annotations::AnnotationStyle style = annotations::FactoryStyle();
  style.Symbol.SymColor = annotations::kRed;
  style.Symbol.SymFill = annotations::kYellow;
  int slot = annotations::kSlotDoubleClick;
  set_.AddAnnotation(slot, "", "<", annotations::kKindSystem, ll, " where you double clicked to view this map", style,
                     "");
  // Repaints the view so that the new mark appears.
  view_.viewport()->update();
}

bool MapNavigator::ZoomOrScrollKey(int key, bool shift) {
  auto zoomBy = [&](int points) {
    view_.SetScale(view_.Scale() + points);
    RestoreMapCenter();
  };
  const int vw = view_.Geometry().ViewWidth(), vh = view_.Geometry().ViewHeight();
  // Steps are a quarter of the view, or with Shift a 32nd with a floor of 2; an 800-pixel-wide
  // view scrolls 200, or 25 with Shift.
  const int sx = shift ? std::max(vw / 32, 2) : vw / 4, sy = shift ? std::max(vh / 32, 2) : vh / 4;
  switch (key) {
    case Qt::Key_PageUp:
    // The scale moves by 10 points per key press, or by 1 with Shift, then recentres on the saved
    // ground point.
    case Qt::Key_Minus: zoomBy(shift ? -1 : -10); break;
    case Qt::Key_PageDown:
    case Qt::Key_Equal: zoomBy(shift ? 1 : 10); break;
    case Qt::Key_Home:
      // Shift+Home changes nothing but still counts as handled.
      if (!shift) {
        view_.SetScale(100);
        RestoreMapCenter();
      }
      break;
    case Qt::Key_End:
      // End goes to 100 % and scrolls to the bottom-right corner; Shift+End scrolls to the
      // top-left.
      view_.SetScale(100);
      if (shift)
        view_.SetScroll(0, 0);
      else
        view_.SetScroll(view_.Geometry().MaxScrollX(), view_.Geometry().MaxScrollY());
      SaveMapCenter();
      break;
    case Qt::Key_Left:
      view_.ScrollBy(-sx, 0);
      SaveMapCenter();
      break;
    case Qt::Key_Right:
      view_.ScrollBy(sx, 0);
      SaveMapCenter();
      break;
    case Qt::Key_Up:
      view_.ScrollBy(0, -sy);
      SaveMapCenter();
      break;
    case Qt::Key_Down:
      view_.ScrollBy(0, sy);
      SaveMapCenter();
      break;
    // Returning false lets the caller try the tool keys and then Qt's default handling.
    default: return false;
  }
  return true;
}

}  // namespace viewer
