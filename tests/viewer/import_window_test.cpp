// File > "&Import Maps...": the window's controls and the import it drives.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "maplib/bmp8.h"
#include "maplib/mapinfo.h"
#include "tests/support/process.h"
#include "tests/support/tempdir.h"
#include "tests/viewer/screenshot.h"
#include "viewer/import/importmapscommand.h"
#include "viewer/log/logwindow.h"

namespace {

namespace fs = std::filesystem;
using viewer::ImportMapsDialog;

// OK stays disabled until at least one scan is listed. Choices() hands back exactly what the
// controls hold, so each setting made here can be read back from it.
TEST(ImportWindow, ImportNeedsScansAndAFolderAndGivesWhatWasChosen) {
  ImportMapsDialog dialog(nullptr, "/maps/ky", "KY");
  EXPECT_EQ(dialog.windowTitle(), "Import Maps");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // a.tif is given twice but is listed once, in first-seen order, as the file list checked below
  // shows.
  dialog.AddFiles({"/scans/a.tif", "/scans/b.tif", "/scans/a.tif"});
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  auto* code = dialog.findChild<QComboBox*>();
  ASSERT_TRUE(code);
  // Only the viewer's two-letter map sets are offered.
  EXPECT_EQ(code->findData("CA100"), -1);
  EXPECT_EQ(code->findData("__"), -1);
  // Of the two combo boxes, the second is the series chooser. Its items carry the MapSeries value
  // cast to int as their data.
  auto combos = dialog.findChildren<QComboBox*>();
  ASSERT_EQ(combos.size(), 2);
  combos[1]->setCurrentIndex(combos[1]->findData(static_cast<int>(mapimport::MapSeries::Series100K)));
  // The one check box sets options.trimCollar.
  dialog.findChild<QCheckBox*>()->setChecked(true);
  testfixture::Shoot(dialog, "import-maps");
  const viewer::ImportMapsChoices c = dialog.Choices();
  EXPECT_EQ(c.files, QStringList({"/scans/a.tif", "/scans/b.tif"}));
  EXPECT_EQ(c.mapSetFolder, "/maps/ky");
  EXPECT_EQ(c.code, "KY");
  EXPECT_EQ(c.options.series, mapimport::MapSeries::Series100K);
  EXPECT_TRUE(c.options.trimCollar);
  // Text of nothing but spaces counts as empty, so OK turns off again.
  dialog.findChild<QLineEdit*>()->setText("  ");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
}

// The proposed folder is the common parent of the open set's DB and MAPDATA folders.
// "/maps/ky/DB/" and "/maps/ky/MAPDATA/" give "/maps/ky". A data folder elsewhere gives an empty
// proposal.
TEST(ImportWindow, ProposesTheOpenSetsFolderWhenItsMapsLieBeside) {
  QWidget window;
  maplib::RecordingUserInterface ui;
  maplib::Session session;
  session.Config.DBDir = "/maps/ky/DB/";
  session.Config.DataDir = "/maps/ky/MAPDATA/";
  EXPECT_EQ(viewer::ImportMapsCommand(window, session, ui).ProposedFolder(), "/maps/ky");
  session.Config.DataDir = "/media/cd/MAPDATA/";
  EXPECT_EQ(viewer::ImportMapsCommand(window, session, ui).ProposedFolder(), "");
}

// One real GeoTIFF and one text file with a .tif name are imported together, so the run has one
// success and one failure.
TEST(ImportWindow, ImportReportsEachFileAndSumsUp) {
  if (!testsupport::HaveProgram("gdal_translate")) GTEST_SKIP() << "gdal_translate is not installed";
  testsupport::TempDir dir;
  maplib::PaletteImage picture;
  picture.width = picture.height = 64;
  picture.palette = {{255, 255, 255}, {200, 30, 30}};
  picture.pixels.assign(64 * 64, 0);
  // A diagonal of palette entry 1 on a white 64 x 64 image.
  for (int i = 0; i < 64; ++i) picture.at(i, i) = 1;
  std::string error;
  ASSERT_TRUE(maplib::WriteBmp8(dir / "p.bmp", picture, error)) << error;
  // The -a_ullr corners span 640 m east and 640 m north over 64 pixels, which gives 10 m pixels.
  const auto r =
      testsupport::RunProgram({"gdal_translate", "-q", "-a_srs", "EPSG:26716", "-a_ullr", "760000", "4060000", "760640",
                               "4059360", (dir / "p.bmp").string(), (dir / "scan.tif").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ofstream(dir / "notes.tif") << "not a raster";

  QWidget window;
  maplib::RecordingUserInterface ui;
  maplib::Session session;
  viewer::ImportMapsCommand command(window, session, ui);
  viewer::ImportMapsChoices choices;
  choices.files = {QString::fromStdString((dir / "scan.tif").string()),
                   QString::fromStdString((dir / "notes.tif").string())};
  choices.mapSetFolder = QString::fromStdString((dir / "set").string());
  choices.code = "KY";
  // The folder is not the session's open set, so nothing is reloaded. The mix of results turns the
  // summary into a Warning.
  const viewer::ImportMapsOutcome outcome = command.Import(choices);
  EXPECT_EQ(outcome.imported, 1);
  EXPECT_EQ(outcome.failed, 1);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].kind, maplib::MessageKind::Warning);
  EXPECT_NE(ui.messages[0].text.find("1 of 2 maps imported into"), std::string::npos) << ui.messages[0].text;
  EXPECT_NE(ui.messages[0].text.find("notes.tif: it cannot be read as a raster"), std::string::npos);
  // The progress window is created during the import and is hidden again once it ends.
  ASSERT_TRUE(command.Progress());
  EXPECT_FALSE(command.Progress()->isVisible());
  // A log line per file.
  ASSERT_EQ(ui.logged.size(), 2u);
  // rfind with position 0 returning 0 means the log line starts with the expected text.
  EXPECT_EQ(ui.logged[0].rfind("[1/2] scan.tif: imported as KSCAN \"scan\"", 0), 0u) << ui.logged[0];
  EXPECT_EQ(ui.logged[1].rfind("[2/2] notes.tif: not imported: ", 0), 0u) << ui.logged[1];
  std::vector<maplib::MapInfoRecord> records;
  // Records land in <folder>/DB/<code>.MI.
  ASSERT_TRUE(maplib::ReadMapInfoFile(dir / "set" / "DB" / "KY.MI", records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].MapName, "scan");
  EXPECT_FALSE(outcome.intoOpenSet);
  EXPECT_NE(ui.messages[0].text.find("Open the map set"), std::string::npos);

  // Into the set the viewer has open: the set is read again at once, no hint to open it.
  session.MapSetCode = "KY";
  // The folder really on disk now differs from "DB" only in letter case. The import must still
  // treat it as the open set's folder.
  session.Config.DBDir = dir / "set" / "db";  // the folder found whatever its case
  fs::rename(dir / "set" / "DB", session.Config.DBDir);
  int reloads = 0;
  // Importing into the open set must call this hook once, so the viewer rereads the set.
  command.reloadMapSet = [&] { ++reloads; };
  choices.files = {QString::fromStdString((dir / "scan.tif").string())};
  ui.messages.clear();
  const viewer::ImportMapsOutcome again = command.Import(choices);
  EXPECT_EQ(again.imported, 1);
  EXPECT_TRUE(again.intoOpenSet);
  EXPECT_EQ(reloads, 1);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.find("Open the map set"), std::string::npos) << ui.messages[0].text;

  // A set that cannot be opened: one error, nothing imported.
  choices.code = "ZZ";
  ui.messages.clear();
  // An unopenable set imports nothing and gives one Error, with no summary.
  EXPECT_EQ(command.Import(choices).imported, 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].kind, maplib::MessageKind::Error);
}

}  // namespace
