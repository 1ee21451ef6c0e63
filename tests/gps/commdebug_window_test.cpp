// "Communication Debug" under the offscreen platform: the counters as the link counts
// them, the log and its switches, the NMEA memo, the kept place.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fstream>
#include <iterator>

#include "gps/gpsdriver.h"
#include "gps/serialport.h"
#include "gps/windows/commdebugwindow.h"
#include "maplib/inifile.h"
#include "tests/support/tempdir.h"
#include "tests/viewer/screenshot.h"

namespace {

TEST(CommDebugWindow, ShowsTheLinksCountersLogAndSentences) {
  testsupport::TempDir dir;
  maplib::IniFile ini((dir / "crvgps.ini").string());
  ini.WriteBool("_GPSDebug", "LogErrors", true);
  gps::GpsDriver driver(std::make_unique<gps::MemoryPort>());
  gps::CommDebugWindow w(driver, ini);
  EXPECT_EQ(w.windowTitle(), "Communication Debug");
  EXPECT_TRUE(w.EnableLogging()->isChecked());  // from [_GPSDebug]
  EXPECT_TRUE(driver.LoggingEnabled);

  // Counts with thousands separators; a sentence in the memo, the log's lines.
  std::string error;
  ASSERT_TRUE(driver.COMOpen(gps::PortSettings{}, error)) << error;
  driver.ClearLog();
  for (int i = 0; i < 1234; ++i) driver.IncTranCnt();
  driver.IncTimeoutCnt();
  driver.Receive("$GPGLL,3634.800,N,08407.200,W,120000,A*2C\r\n");
  driver.Log("first line");
  w.UpdateDisplays();
  EXPECT_EQ(w.Counter("Total Transactions")->text(), "1,234");
  EXPECT_EQ(w.Counter("No Response Errors")->text(), "1");
  EXPECT_EQ(w.Counter("Failed Transactions")->text(), "1");
  EXPECT_EQ(w.Counter("Log NMEA Msg")->text(), "1");
  EXPECT_EQ(w.Counter("Rcvd Characters")->text(), "43");  // the sentence and its line end
  EXPECT_EQ(w.NmeaMemo()->toPlainText(), "$GPGLL,3634.800,N,08407.200,W,120000,A*2C");
  EXPECT_EQ(w.LogMemo()->toPlainText(), "first line");
  testfixture::Shoot(w, "comm_debug_window");

  // The log saved whole; cleared; logging switched off by the box.
  ASSERT_TRUE(w.SaveLog((dir / "link.log").string(), error)) << error;
  std::ifstream in(dir / "link.log", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first line\r\n");
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == "Clear Log") b->click();
  EXPECT_EQ(w.LogMemo()->toPlainText(), "");
  w.EnableLogging()->setChecked(false);
  driver.Log("not kept");
  w.UpdateDisplays();
  EXPECT_EQ(w.LogMemo()->toPlainText(), "");

  // Reset zeroes the counters; closing hides; the place and the switch are kept.
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == "&Reset") b->click();
  EXPECT_EQ(w.Counter("Total Transactions")->text(), "0");
  w.show();
  w.close();
  EXPECT_FALSE(w.isVisible());
  w.setGeometry(30, 40, 500, 300);
  w.WriteSettings();
  EXPECT_EQ(ini.ReadInteger("_GPSDebug", "Width", 0), 500);
  EXPECT_EQ(ini.ReadInteger("_GPSDebug", "Height", 0), 300);
  EXPECT_FALSE(ini.ReadBool("_GPSDebug", "LogErrors", true));
}

}  // namespace
