/*
 * Builds the NAD27 UTM spatial reference for a zone. It takes the EPSG definition where one exists
 * and builds the definition by hand otherwise; the second function turns that reference into WKT
 * text.
 */
#include "mapimport/nad27frame.h"

#include <cpl_conv.h>

namespace mapimport {

OGRSpatialReferenceH NewNad27UtmSrs(int zone) {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  // Zones outside 1..22, and a failed EPSG import, both start over with a fresh reference, so the
  // hand-built definition never mixes with a partial import.
  if (zone < 1 || zone > 22 || OSRImportFromEPSG(srs, 26700 + zone) != OGRERR_NONE) {
    OSRDestroySpatialReference(srs);
    srs = OSRNewSpatialReference(nullptr);
    OSRSetProjCS(srs, ("NAD27 / UTM zone " + std::to_string(zone) + "N").c_str());
    OSRSetWellKnownGeogCS(srs, "NAD27");
    OSRSetUTM(srs, zone, TRUE);
  }
  return srs;
}

std::string Nad27UtmWkt(int zone) {
  OGRSpatialReferenceH srs = NewNad27UtmSrs(zone);
  char* wkt = nullptr;
  std::string text;
  // An export that fails, or that yields no text, leaves the result empty; CPLFree is still called
  // on whatever pointer came back.
  if (OSRExportToWkt(srs, &wkt) == OGRERR_NONE && wkt) text = wkt;
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  return text;
}

}  // namespace mapimport
