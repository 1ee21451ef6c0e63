/*
 * Connects the place search window to the map window through a set of hooks, each a lambda over
 * MapWindowParts. The hooks capture the parts by reference, so the parts must outlive the window.
 * The window is made on the first Show and then kept. The current map set's place-names file is
 * loaded into it only when that file is not already the one open, so repeated calls do not reload
 * the same names.
 */
#include "viewer/mapwindow/placesearchlink.h"

#include "annotations/annotypes.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapview/mapview.h"
#include "viewer/mapwindow/mapwindow.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/search/placesearchwindow.h"

namespace viewer {

namespace {

// The map holding `ll` with the type-0 preference, -1 when none.
int MapHolding(MapWindowParts& p, const geodesy::LatLon& ll) {
  return p.table.FindMapAnyScale(ll, maplib::kMapUnknown);
}

PlaceSearchHooks HooksFor(MapWindowParts& p) {
  PlaceSearchHooks h;
  h.mapAt = [&p](const geodesy::LatLon& ll) -> std::string {
    const int index = MapHolding(p, ll);
    if (index < 0) return "";
    // Gives the disk list text of the map found. The callback shows the loaded set's own code as
    // its name and passes any other code through unchanged.
    return p.table.DiskListText(p.table[static_cast<size_t>(index)].Filename, [&p](const std::string& code) {
      return code == p.session.MapSetCode ? p.session.MapSetName : code;
    });
  };
  h.mapCentre = [&p](const std::string& topoMap) -> std::optional<geodesy::LatLon> {
    const int index = p.table.FindMapByName(topoMap, maplib::kMapUnknown);
    if (index < 0) return std::nullopt;
    const auto& r = p.table[static_cast<size_t>(index)];
    // The centre is the midpoint of the map's bounds: south 40 and north 40.125 give latitude
    // 40.0625.
    return geodesy::MakeLatLon((r.SouthLat + r.NorthLat) / 2, (r.WestLon + r.EastLon) / 2);
  };
  h.showPlace = [&p](const geodesy::LatLon& ll, const std::string& text, const std::string& note, bool permanent) {
    p.window.show();
    p.window.raise();
    // When the navigator cannot show the place, nothing is marked and the hook reports false to
    // the search window.
    if (!p.navigator.ShowLatLon(ll, p.view.Scale())) return false;
    auto& set = p.annotations.Set();
    // A permanent mark is a user annotation with the default style. A temporary one goes into the
    // kSlotFound slot as a system annotation, drawn red on yellow.
    if (permanent) {
      int slot = -1;
      set.AddAnnotation(slot, "", text, annotations::kKindUser, ll, note, p.annotations.DefaultStyle(), "");
    } else {
      annotations::AnnotationStyle style = p.annotations.DefaultStyle();
      style.Symbol.SymColor = annotations::kRed;
      style.Symbol.SymFill = annotations::kYellow;
      int slot = annotations::kSlotFound;
      set.AddAnnotation(slot, "", text, annotations::kKindSystem, ll, note, style, "");
    }
    p.view.viewport()->update();
    return true;
  };
  h.shownMapExtent = [&p]() -> std::optional<std::array<long double, 4>> {
    // There is no extent when neither a map index nor a map name is set; otherwise the array holds
    // south, north, west and east in that order.
    if (p.session.CurrentMapIndex < 0 && p.session.CurrentMapName.empty()) return std::nullopt;
    const auto& m = p.session.CurrentMap;
    return std::array<long double, 4>{m.SouthLat, m.NorthLat, m.WestLon, m.EastLon};
  };
  h.addAnnotation = [&p](const geodesy::LatLon& ll, const std::string& text, const std::string& note) {
    int slot = -1;
    p.annotations.Set().AddAnnotation(slot, "", text, annotations::kKindUser, ll, note, p.annotations.DefaultStyle(),
                                      "");
  };
  h.redraw = [&p] { p.view.viewport()->update(); };
  h.log = [&p](const std::string& line) { p.logger.Log(line); };
  return h;
}

}  // namespace

void PlaceSearchLink::OpenNamesOfMapSet(MapWindowParts& p) {
  const auto pnf = maplib::MapSetFilesOf(p.session.Config.DBDir, p.session.MapSetCode).PlaceNames;
  if (!window_->Names().IsOpen() || window_->Names().FileName() != pnf) window_->LoadPlaceNames(pnf);
}

void PlaceSearchLink::Show(MapWindowParts& p) {
  if (!window_) window_ = new PlaceSearchWindow(&ini_, HooksFor(p), &p.window);
  OpenNamesOfMapSet(p);
  window_->ShowWindow();
}

// Without a window nothing is loaded now; a later Show loads the set that is current at that time.
void PlaceSearchLink::MapSetLoaded(MapWindowParts& p) {
  if (window_) OpenNamesOfMapSet(p);
}

}  // namespace viewer
