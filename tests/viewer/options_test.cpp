// The options dialog: its samples and rules without a window, then the dialog itself on
// a map window under the offscreen platform.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "geodesy/coordparse.h"
#include "geodesy/utm.h"
#include "maplib/userinterface.h"
#include "tests/viewer/mapwindow_fixture.h"
#include "tests/viewer/screenshot.h"
#include "viewer/help/help.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/options/optionsdialog.h"
#include "viewer/options/optionsmodel.h"

namespace {

using testfixture::Fixture;
using viewer::OptionGroupsEnabled;
using viewer::OptionsModel;
namespace fs = std::filesystem;

// 40°46'38.7" N 111°53'14.8" W, NAD27.
geodesy::LatLon SaltLake() {
  // A negative degree count gives a western longitude, which the samples show as -111.887…
  geodesy::LatLon ll;
  ll.Y = geodesy::DMSToDegrees(40, 46, 38.7L);
  ll.X = geodesy::DMSToDegrees(-111, 53, 14.8L);
  ll.Datum = geodesy::kNAD27;
  return ll;
}

// ---- Without a window ----

TEST(OptionsModel, FlagGroupsServeTheGeographicStylesOnlyAndTheLetterPlaceNeedsLetters) {
  // Enabled gives three flags: hemisphere, letter place and order. The three geographic styles
  // turn all three on, except letter place when hemisphere letters are off. The UTM and MGRS
  // styles turn all three off.
  struct Case {
    int style;
    bool letters;
    OptionGroupsEnabled expected;
  } cases[] = {
      {geodesy::kFormatDMS, true, {true, true, true}},        {geodesy::kFormatDMm, true, {true, true, true}},
      {geodesy::kFormatDd, true, {true, true, true}},         {geodesy::kFormatDd, false, {true, false, true}},
      {geodesy::kFormatUTM, true, {false, false, false}},     {geodesy::kFormatUTM, false, {false, false, false}},
      {geodesy::kFormatMGRS1km, true, {false, false, false}}, {geodesy::kFormatMGRS1m, true, {false, false, false}},
  };
  for (const Case& c : cases) {
    maplib::IniFile ini;
    maplib::ViewerOptions o;
    // The model works on the options it is given, so changes to o after its construction still
    // reach Enabled.
    OptionsModel m(o, ini);
    o.PositionFormat = c.style;
    o.HemisphereLetters = c.letters;
    const OptionGroupsEnabled e = m.Enabled();
    // The three flags are streamed so that a failure shows which group differs.
    EXPECT_EQ(e, c.expected) << "style " << c.style << " letters " << c.letters << ": " << e.hemisphere << e.letterPlace
                             << e.order;
  }
}

TEST(OptionsModel, EachItemWritesTheCursorPositionTheWayItsChoiceWould) {
  maplib::IniFile ini;
  maplib::ViewerOptions o;
  OptionsModel m(o, ini);
  o.PositionFormat = geodesy::kFormatDd;
  o.HemisphereLetters = false;  // the flag items show both ways whatever is chosen
  o.LatFirst = false;
  // No UTM is given, so the UTM sample takes its zone from the longitude, which is zone 12 here.
  const viewer::ReadoutPosition at{SaltLake(), std::nullopt};
  viewer::OptionSamples s = m.Samples(at);
  // Both hemisphere items are shown with the letters placed before, although letters are off in
  // the options.
  EXPECT_EQ(s.hemisphere[0], "NSEW:  W 111.887,444,4\xB0, N 40.777,416,7\xB0");
  EXPECT_EQ(s.hemisphere[1], "+/-:  -111.887,444,4\xB0, 40.777,416,7\xB0");
  EXPECT_EQ(s.letterPlace[0], "Before:  -111.887,444,4\xB0, 40.777,416,7\xB0");
  EXPECT_EQ(s.order[0], "North/South First:  40.777,416,7\xB0, -111.887,444,4\xB0");
  EXPECT_EQ(s.order[1], "East/West First:  -111.887,444,4\xB0, 40.777,416,7\xB0");
  EXPECT_FALSE(o.HemisphereLetters);  // flags as they were
  EXPECT_FALSE(o.LatFirst);

  // A grid style: the flag items use decimal degrees; the style items each their own.
  o.PositionFormat = geodesy::kFormatMGRS10m;
  o.HemisphereLetters = true;
  o.LetterAfterNumber = true;
  o.LatFirst = true;
  s = m.Samples(at);
  EXPECT_EQ(s.letterPlace[0], "Before:  N 40.777,416,7\xB0, W 111.887,444,4\xB0");
  EXPECT_EQ(s.letterPlace[1], "After:  40.777,416,7\xB0 N, 111.887,444,4\xB0 W");
  EXPECT_EQ(s.styles[0], "(D M S): 40\xB0 46' 38.700\" N, 111\xB0 53' 14.800\" W");
  EXPECT_EQ(s.styles[2], "(D.d): 40.777,416,7\xB0 N, 111.887,444,4\xB0 W");
  EXPECT_EQ(s.styles[3].rfind("(UTM): ", 0), 0u);
  EXPECT_NE(s.styles[3].find("Z 12"), std::string::npos) << s.styles[3];
  EXPECT_EQ(s.styles[4], "(MGRS 1km): 12T VA 25 14");
  EXPECT_EQ(s.styles[7], "(MGRS 1m): 12T VA 25111 14215");

  // Over a map, UTM is written in the map's zone.
  geodesy::UtmCoord inMapZone;
  // Forcing zone 11 and passing that UTM makes the UTM sample use the given zone rather than the
  // one from the longitude.
  ASSERT_TRUE(geodesy::TryLatLonToUTM(at.latLon, geodesy::kNAD27, 11, inMapZone));
  s = m.Samples({at.latLon, inMapZone});
  EXPECT_NE(s.styles[3].find("Z 11"), std::string::npos) << s.styles[3];
}

// The spike's edit shows a text the parser reads back to the same place, in every style
// and every way of writing.
TEST(OptionsModel, TheSpikeTextReadsBackToTheSpike) {
  maplib::IniFile ini;
  maplib::ViewerOptions o;
  OptionsModel m(o, ini);
  const geodesy::LatLon spike = SaltLake();
  // Every style is combined with all eight settings of the three flags: bit 1 for letters, bit 2
  // for letters after the number, bit 4 for latitude first.
  for (int style = 0; style < geodesy::kCoordinateFormatCount; ++style)
    for (int flags = 0; flags < 8; ++flags) {
      o.PositionFormat = style;
      o.HemisphereLetters = flags & 1;
      o.LetterAfterNumber = flags & 2;
      o.LatFirst = flags & 4;
      const std::string text = m.SpikeText(spike);
      // Styles from UTM onward write a grid position, so the text must carry zone 12.
      if (style >= geodesy::kFormatUTM) {
        EXPECT_NE(text.find(" 12"), std::string::npos) << text;  // UTM, zone 12
      }
      geodesy::ParserState parser;
      // Whatever the style, the text must parse back to within 1e-5 degree of the spike.
      const auto back = OptionsModel::ParseSpike(text, parser);
      ASSERT_TRUE(back) << text;
      EXPECT_NEAR(static_cast<double>(back->Y), static_cast<double>(spike.Y), 1e-5) << text;
      EXPECT_NEAR(static_cast<double>(back->X), static_cast<double>(spike.X), 1e-5) << text;
    }
  geodesy::ParserState parser;
  // Text that is not a position gives no result.
  EXPECT_FALSE(OptionsModel::ParseSpike("somewhere near the lake", parser));
}

// Cancel returns the dialog's keys to what is stored; the others keep what they hold.
TEST(OptionsModel, CancelRereadsOnlyTheDialogsKeys) {
  maplib::IniFile ini;
  // The configuration is read when the model is built: "abc" cannot be read as a cache size, and
  // DisplayNED=1 turns the elevation box on.
  ini.Parse("[OPTIONS]\nNWESLatLon=0\nDirAfterNum=1\nLatFirst=0\nCacheSizeCode=abc\nAreaUnits=2\nDisplayNED=1\n");
  maplib::ViewerOptions o;
  OptionsModel m(o, ini);
  EXPECT_FALSE(o.HemisphereLetters);
  EXPECT_EQ(o.CacheSizeCode, 1);  // unreadable: the default
  EXPECT_EQ(o.AreaUnit, 2);
  // Item 0 of each flag group sets letters on, letters before and latitude first, so each differs
  // from the stored value.
  m.ChooseHemisphere(0);
  m.ChooseLetterPlace(0);
  m.ChooseOrder(0);
  o.CacheSizeCode = 6;
  o.AreaUnit = 5;
  o.ShowElevationBox = false;
  o.PositionFormat = 3;  // the readout's style and the spike box's unit stay
  o.SpikeDistanceUnit = 0;
  o.PenWidth = 7;
  // Cancel rereads hemisphere letters, letter place, order, cache size, area unit and the
  // elevation box from the configuration. The position format, spike unit and pen width keep their
  // new values.
  m.Cancel();
  EXPECT_FALSE(o.HemisphereLetters);
  EXPECT_TRUE(o.LetterAfterNumber);
  EXPECT_FALSE(o.LatFirst);
  EXPECT_EQ(o.CacheSizeCode, 1);
  EXPECT_EQ(o.AreaUnit, 2);
  EXPECT_TRUE(o.ShowElevationBox);
  EXPECT_EQ(o.PositionFormat, 3);
  EXPECT_EQ(o.SpikeDistanceUnit, 0);
  EXPECT_EQ(o.PenWidth, 7);
}

// Hidden writes the dialog's keys, a kept CustomCoorName as read, and nothing else.
TEST(OptionsModel, HiddenWritesTheDialogsKeysOnly) {
  maplib::IniFile ini;
  ini.Parse("[OPTIONS]\nCustomCoorName=My Grid\n");
  maplib::ViewerOptions o;
  OptionsModel m(o, ini);
  m.ChooseHemisphere(1);
  m.ChooseLetterPlace(1);
  m.ChooseOrder(1);
  o.CacheSizeCode = 4;
  o.AreaUnit = 3;
  o.CornerTicks = true;
  o.ElevationUnit = 1;
  o.PenWidth = 9;
  m.Hidden();
  // The written text keeps CustomCoorName first, as read, then writes the dialog's keys in a fixed
  // order with CRLF line ends. Items 1 of the flag groups give NWESLatLon=0, DirAfterNum=1 and
  // LatFirst=0. PenWidth is not written.
  EXPECT_EQ(ini.Text(),
            "[OPTIONS]\r\nCustomCoorName=My Grid\r\nAnnotateCollars=1\r\nAnnAllPositions=0\r\nCornerTicks=1\r\n"
            "DisplayNED=0\r\nElevUnits=1\r\nNWESLatLon=0\r\nDirAfterNum=1\r\nLatFirst=0\r\nCacheSizeCode=4\r\n"
            "AreaUnits=3\r\n");
}

TEST(OptionsHelp, TheDialogsTopicOpensItsSectionOfThePage) {
  // The topic becomes the URL's fragment and the path becomes a local file URL.
  const QUrl url = viewer::HelpUrl("/opt/cartavo/Cartavo.html", viewer::kOptionsHelpTopic);
  EXPECT_EQ(url.toLocalFile().toStdString(), "/opt/cartavo/Cartavo.html");
  EXPECT_EQ(url.fragment().toStdString(), "options");
  // Without a topic the URL has no fragment.
  EXPECT_FALSE(viewer::HelpUrl("/opt/cartavo/Cartavo.html").hasFragment());
  // The help page in the source tree must contain the anchor that the fragment points to.
  std::ifstream page(std::string(CARTAVO_SOURCE_DIR) + "/viewer/help/Cartavo.html");
  std::stringstream text;
  text << page.rdbuf();
  EXPECT_NE(text.str().find("id=\"options\""), std::string::npos);
}

// ---- The dialog ----

// The map window on the test map with the cursor over it, and its dialog.
struct DialogFixture : Fixture {
  // Owns the map window. The dialog is owned by the window and d only points to it.
  std::unique_ptr<viewer::MapWindow> w;
  viewer::OptionsDialog* d = nullptr;
  // The configuration text is parsed before the window is built, so the window reads those values.
  explicit DialogFixture(const std::string& iniText = "") {
    ini.Parse(iniText);
    w = Window();
    w->SetUnattended();
    EXPECT_TRUE(w->ShowMap(0));
    // The map is shown at 100% and centred, so the cursor moved to (130, 60) lies over it and the
    // samples show a position.
    w->FitMap(viewer::ViewGeometry::Fit::Percent, 100);
    w->CenterMapAt(0, 0);
    testfixture::Move(w->View()->viewport(), QPoint(130, 60), Qt::NoModifier);
    d = &w->Options();
  }
  void Open() {
    // The dialog is opened through its menu command, which must be enabled and bound to Alt+Y.
    QAction* a = testfixture::ActionNamed(*w, "Coordinate, S&ystem Options...");
    ASSERT_TRUE(a && a->isEnabled());
    EXPECT_EQ(a->shortcut().toString().toStdString(), "Alt+Y");
    a->trigger();
    ASSERT_TRUE(d->isVisible());
  }
  QGroupBox* Box(const char* name) { return d->findChild<QGroupBox*>(name); }
  QRadioButton* Item(const char* group, int i) {
    auto buttons = Box(group)->findChildren<QRadioButton*>();
    // Gives nullptr when the group has fewer items.
    return i < buttons.size() ? buttons[i] : nullptr;
  }
  void Click(const char* group, int i) { Item(group, i)->click(); }
  void Press(QDialogButtonBox::StandardButton which) { d->findChild<QDialogButtonBox*>()->button(which)->click(); }
  // The options the window works with, which the dialog changes directly.
  maplib::ViewerOptions& Options() { return w->Parts().options; }
};

TEST(OptionsDialog, TheFlagGroupsFollowTheStyleAndTheLetters) {
  DialogFixture f("[OPTIONS]\nDefCoorType=3\n");
  f.Open();
  // DefCoorType=3 checks the UTM item, so the three flag groups start disabled.
  EXPECT_TRUE(f.Item("rgDefCoor", 3)->isChecked());
  for (const char* g : {"rgNSEW", "rgNSEWBefore", "rgCoorOrder"}) EXPECT_FALSE(f.Box(g)->isEnabled()) << g;
  testfixture::Shoot(*f.d, "options_dialog");
  // Clicking a style item applies it to the readout and the options at once, without waiting for
  // OK.
  f.Click("rgDefCoor", 0);  // D M S: the readout follows at once
  EXPECT_EQ(f.w->Parts().panels.CoordinateStyle(), 0);
  EXPECT_EQ(f.Options().PositionFormat, 0);
  for (const char* g : {"rgNSEW", "rgNSEWBefore", "rgCoorOrder"}) EXPECT_TRUE(f.Box(g)->isEnabled()) << g;
  // Item 1 writes signs, so letter placement has nothing to act on and is disabled, while order
  // stays enabled.
  f.Click("rgNSEW", 1);  // signs: no letter to place
  EXPECT_FALSE(f.Options().HemisphereLetters);
  EXPECT_FALSE(f.Box("rgNSEWBefore")->isEnabled());
  EXPECT_TRUE(f.Box("rgCoorOrder")->isEnabled());
  // The items show the cursor's position; the readout writes it with signs now.
  EXPECT_TRUE(f.Item("rgNSEW", 1)->text().startsWith(QString::fromUtf8("+/-:  40°")))
      << f.Item("rgNSEW", 1)->text().toStdString();
  EXPECT_TRUE(f.Item("rgDefCoor", 0)->text().startsWith(QString::fromUtf8("(D M S): 40°")));
  auto* readout = f.w->findChild<QComboBox*>("CurCoordinates");
  EXPECT_TRUE(readout->currentText().startsWith(QString::fromUtf8("40°"))) << readout->currentText().toStdString();
  EXPECT_TRUE(readout->currentText().contains(", -111")) << readout->currentText().toStdString();
}

TEST(OptionsDialog, CancelRestoresTheStoredChoicesButKeepsStyleAndDistanceUnit) {
  DialogFixture f("[OPTIONS]\nNWESLatLon=1\nDefCoorType=1\nAreaUnits=0\n");
  f.Open();
  f.Click("rgNSEW", 1);
  f.Click("rgAreaUnits", 2);  // acres
  f.Click("rgDefCoor", 2);
  f.Click("rgDist", 2);  // metres
  EXPECT_FALSE(f.Options().HemisphereLetters);
  EXPECT_EQ(f.Options().AreaUnit, 2);
  // Item 2 of the distance group sets the spike box's unit at once.
  EXPECT_EQ(f.w->Parts().spike.UnitIndex(), 2);
  f.Press(QDialogButtonBox::Cancel);
  EXPECT_FALSE(f.d->isVisible());
  EXPECT_TRUE(f.Options().HemisphereLetters);
  EXPECT_EQ(f.Options().AreaUnit, 0);
  // Cancel does not touch the stored value, which is still 1.
  EXPECT_EQ(f.ini.ReadString("OPTIONS", "NWESLatLon", ""), "1");
  // The style and the spike unit chosen before Cancel stay in effect.
  EXPECT_EQ(f.Options().PositionFormat, 2);
  EXPECT_EQ(f.w->Parts().spike.UnitIndex(), 2);
  // Shown again, it shows the stored choice.
  f.Open();
  EXPECT_TRUE(f.Item("rgNSEW", 0)->isChecked());
  EXPECT_TRUE(f.Item("rgDist", 2)->isChecked());
}

// OK writes the dialog's keys, including the default cache size 1 and a CustomCoorName key that
// the configuration never had.
TEST(OptionsDialog, OkWritesTheKeysAndClosingHidesAlike) {
  DialogFixture f;
  f.Open();
  f.Click("rgNSEWBefore", 1);
  f.Click("rgCoorOrder", 1);
  f.Click("rgAreaUnits", 4);
  f.d->findChild<QCheckBox*>("CornerTicks")->click();
  f.Press(QDialogButtonBox::Ok);
  EXPECT_FALSE(f.d->isVisible());
  const char* keys[][2] = {{"DirAfterNum", "1"}, {"LatFirst", "0"},    {"NWESLatLon", "1"},
                           {"AreaUnits", "4"},   {"CornerTicks", "1"}, {"CacheSizeCode", "1"}};
  for (const auto& [key, value] : keys) EXPECT_EQ(f.ini.ReadString("OPTIONS", key, "?"), value) << key;
  EXPECT_TRUE(f.ini.ValueExists("OPTIONS", "CustomCoorName"));

  f.Open();
  f.Click("rgCoorOrder", 0);
  f.d->close();  // the window's close box: hidden, written, nothing undone
  EXPECT_FALSE(f.d->isVisible());
  EXPECT_EQ(f.ini.ReadString("OPTIONS", "LatFirst", ""), "1");
  EXPECT_TRUE(f.Options().LatFirst);
}

TEST(OptionsDialog, TheSpikeEditMovesTheSpikeOnlyToAPositionItReads) {
  DialogFixture f("[OPTIONS]\nDefCoorType=0\n");
  const geodesy::LatLon before = SaltLake();
  f.w->SetMeasurementSpike(before);
  f.Open();
  auto* edit = f.d->findChild<QLineEdit*>("MSpike");
  // In D M S with default flags, the edit shows the spike with the hemisphere letter first.
  const QString shown = edit->text();
  EXPECT_TRUE(shown.startsWith(QString::fromUtf8("N 40"))) << shown.toStdString();

  edit->setText("up the canyon a bit");
  // Text that cannot be read leaves the spike where it was and puts the spike's own text back in
  // the edit.
  f.d->SpikeEdited();
  EXPECT_EQ(f.w->Parts().session.MeasurementSpike.X, before.X);
  EXPECT_EQ(f.w->Parts().session.MeasurementSpike.Y, before.Y);
  EXPECT_EQ(edit->text(), shown);  // the spike shown again

  edit->setText("N 40 30 00 W 111 45 00");
  f.d->SpikeEdited();
  // 40 30 00 is 40.5 degrees and 111 45 00 West is -111.75.
  EXPECT_NEAR(static_cast<double>(f.w->Parts().session.MeasurementSpike.Y), 40.5, 1e-9);
  EXPECT_NEAR(static_cast<double>(f.w->Parts().session.MeasurementSpike.X), -111.75, 1e-9);

  // In a grid style the edit shows UTM.
  f.Click("rgDefCoor", 5);
  // Item 5 is a grid style, so the edit switches to UTM and ends with the zone.
  EXPECT_TRUE(edit->text().endsWith("Z 12")) << edit->text().toStdString();
}

TEST(OptionsDialog, CacheSizeRoundTrip) {
  QString chosenText;
  {
    DialogFixture f("[OPTIONS]\nCacheSizeCode=5\n");
    f.Open();
    auto* box = f.d->findChild<QComboBox*>("cbCacheSize");
    ASSERT_EQ(box->count(), maplib::kCacheSizeCodeCount);
    EXPECT_EQ(box->currentIndex(), 5);
    EXPECT_EQ(box->currentText().toStdString(), "    1 GBytes (really big)");
    box->setCurrentIndex(2);
    // activated is emitted only for a user's choice, not by setCurrentIndex, so it is emitted here
    // by hand.
    emit box->activated(2);
    chosenText = box->currentText();
    f.Press(QDialogButtonBox::Ok);
    EXPECT_EQ(f.ini.ReadInteger("OPTIONS", "CacheSizeCode", -1), 2);
    // OK applies the chosen code to the running options as well as to the configuration.
    EXPECT_EQ(f.Options().CacheSizeCode, 2);  // the next cleanup's limit
    // A new map window on the file written.
    DialogFixture again(f.ini.Text());
    again.Open();
    EXPECT_EQ(again.d->findChild<QComboBox*>("cbCacheSize")->currentIndex(), 2);
  }
  EXPECT_EQ(chosenText.toStdString(), "100 MBytes (medium)");
  DialogFixture unreadable("[OPTIONS]\nCacheSizeCode=big\n");
  unreadable.Open();
  // A value that cannot be read falls back to item 1.
  EXPECT_EQ(unreadable.d->findChild<QComboBox*>("cbCacheSize")->currentIndex(), 1);
}

TEST(OptionsDialog, EmptyMapCacheDeletesTheCachedImagesAndSaysSo) {
  DialogFixture f;
  const fs::path cache = f.session.Config.CacheDir;
  // Two bitmap files in different case and two other files are placed in the cache directory.
  for (const char* name : {"A.bmp", "b.BMP", "A.mi", "A.TXT"}) std::ofstream(cache / name) << "x";
  maplib::RecordingUserInterface ui;
  // A separate dialog on the same window parts, with a recording interface, so its message can be
  // inspected.
  viewer::OptionsDialog d(f.w->Parts(), f.ini, ui);
  d.findChild<QPushButton*>("EmptyCache")->click();
  // Files ending in .bmp are deleted whatever the case of the ending. The others stay.
  EXPECT_FALSE(fs::exists(cache / "A.bmp"));
  EXPECT_FALSE(fs::exists(cache / "b.BMP"));
  EXPECT_TRUE(fs::exists(cache / "A.mi"));
  EXPECT_TRUE(fs::exists(cache / "A.TXT"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].kind, maplib::MessageKind::Information);
  EXPECT_EQ(ui.messages[0].text.rfind("Map Cache (", 0), 0u);
  EXPECT_NE(ui.messages[0].text.find(") Cleared."), std::string::npos);
}

TEST(OptionsDialog, HelpAsksForItsTopic) {
  DialogFixture f;
  int asked = 0;
  f.d->OnHelp = [&](int topic) { asked = topic; };
  f.Open();
  f.Press(QDialogButtonBox::Help);
  // Help passes the dialog's topic to OnHelp and leaves the dialog open.
  EXPECT_EQ(asked, 521);
  EXPECT_TRUE(f.d->isVisible());
}

// The second page: options that have no menu command, each under its own key.
TEST(OptionsDialog, TheMorePageShowsTheElevationBoxAndCancelHidesItAgain) {
  DialogFixture f("[OPTIONS]\nDisplayNED=0\nElevUnits=0\n");
  // The box's place in its toolbar (a narrow window may fold the box itself away).
  QAction* elevation = nullptr;
  // The elevation label's action is found through its toolbar, because the label itself may be
  // folded away in a narrow window.
  for (QToolBar* bar : f.w->findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (bar->widgetForAction(a) == f.w->findChild<QLabel*>("cbElev")) elevation = a;
  QAction* smoothing = testfixture::ActionNamed(*f.w, "Smooth Elevation Grid");
  ASSERT_TRUE(elevation && smoothing);
  // With DisplayNED=0 the elevation box and the smoothing command start hidden.
  EXPECT_FALSE(elevation->isVisible());
  EXPECT_FALSE(smoothing->isVisible());
  f.Open();
  f.d->findChild<QCheckBox*>("DisplayNED")->click();
  f.Click("ElevUnits", 1);
  // Ticking DisplayNED shows both at once, before OK.
  EXPECT_TRUE(elevation->isVisible());
  EXPECT_TRUE(smoothing->isVisible());
  EXPECT_EQ(f.Options().ElevationUnit, 1);
  testfixture::Shoot(*f.d, "options_dialog_more");
  // Cancel hides both again, restores the elevation unit and leaves the stored DisplayNED at 0.
  f.Press(QDialogButtonBox::Cancel);
  EXPECT_FALSE(elevation->isVisible());
  EXPECT_FALSE(smoothing->isVisible());
  EXPECT_EQ(f.Options().ElevationUnit, 0);
  EXPECT_EQ(f.ini.ReadString("OPTIONS", "DisplayNED", ""), "0");
}

}  // namespace
