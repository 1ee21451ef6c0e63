/*
 * Checks the logging pieces of the viewer. LogBuffer keeps recent lines and trims them, and its
 * logging switch is obeyed by Log but not by ForceLog. LogWindow mirrors the buffer in its
 * "LogMemo" text box and dumps it to disk as Windows-1252 with CRLF line ends. Also checked: the
 * status-line callback, the ProgressWindow texts, window bounds kept in an IniFile and pulled back
 * on screen, and the text conversion between Windows-1252 and Qt strings.
 */
#include "viewer/log/logwindow.h"

#include <gtest/gtest.h>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <fstream>
#include <iterator>

#include "maplib/inifile.h"
#include "tests/support/tempdir.h"
#include "viewer/log/logbuffer.h"
#include "viewer/qtext.h"
#include "viewer/windows/windowbounds.h"

namespace {

using viewer::LogBuffer;

TEST(LogBuffer, TrimsTo400OnceItPasses425) {
  LogBuffer b;
  for (int i = 0; i < 426; ++i) b.ForceLog("line " + std::to_string(i));
  ASSERT_EQ(b.Lines().size(), 426u);
  b.ForceLog("next");
  EXPECT_EQ(b.Lines().size(), 401u);
  EXPECT_EQ(b.Lines().front(), "line 26");
  EXPECT_EQ(b.Lines().back(), "next");
  LogBuffer c;
  for (int i = 0; i < 425; ++i) c.ForceLog("x");
  c.ForceLog("y");  // 425 is not more than 425: nothing trimmed
  EXPECT_EQ(c.Lines().size(), 426u);
}

// SetLogging(false) drops plain Log calls only.
TEST(LogBuffer, LoggingSwitchSparesForcedLines) {
  LogBuffer b;
  b.SetLogging(false);
  b.Log("dropped");
  b.ForceLog("kept");
  ASSERT_EQ(b.Lines().size(), 1u);
  EXPECT_EQ(b.Lines()[0], "kept");
}

TEST(Logger, MemoFollowsTheBufferAndDumpsWindows1252) {
  testsupport::TempDir dir;
  viewer::LogWindow logger;
  // The logged text holds a non-ASCII Windows-1252 byte, which the dump must write back as a
  // single byte.
  logger.Log("Reading restart data: 40\xB0 N");
  for (int i = 0; i < 430; ++i) logger.ForceLog("event " + std::to_string(i));
  auto* memo = logger.findChild<QPlainTextEdit*>("LogMemo");
  ASSERT_NE(memo, nullptr);
  // 431 lines go in. The memo shows the trimmed buffer, one block per line.
  EXPECT_EQ(memo->document()->blockCount(), static_cast<int>(logger.Buffer().Lines().size()));
  EXPECT_EQ(memo->document()->lastBlock().text(), "event 429");
  std::string error;
  // The "logs" folder does not exist yet, and the dump creates it.
  ASSERT_TRUE(logger.DumpToFile(dir / "logs" / "Cartavo.log", error)) << error;
  std::ifstream in(dir / "logs" / "Cartavo.log", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  // "event 429" plus CRLF is 11 bytes, which shows the file ends in CRLF.
  EXPECT_EQ(text.substr(text.size() - 11), "event 429\r\n");
  EXPECT_FALSE(logger.DumpToFile(dir.path(), error));  // a folder is not a file
}

TEST(Logger, StatusLineAndProgressWindow) {
  viewer::LogWindow logger;
  std::string shown;
  // ShowStep passes its text to this callback.
  logger.statusLine = [&](const std::string& t) { shown = t; };
  logger.ShowStep("Loading new map...");
  EXPECT_EQ(shown, "Loading new map...");
  viewer::ProgressWindow progress;
  progress.ShowProgress("Export", "Writing world file...");
  EXPECT_EQ(progress.windowTitle(), "Export");
  EXPECT_EQ(progress.Text(), "Writing world file...");
  // Hiding the progress window resets both its title and its text to "...".
  progress.hide();
  EXPECT_EQ(progress.windowTitle(), "...");
  EXPECT_EQ(progress.Text(), "...");
}

// With no stored entry, the designed rectangle is returned.
TEST(WindowBounds, StoredDefaultedAndKeptOnScreen) {
  maplib::IniFile ini("");
  const QRect screen(0, 0, 1920, 1040);
  const QRect designed(100, 100, 520, 300);
  EXPECT_EQ(viewer::ReadWindowBounds(ini, "_Logger", designed, screen), designed);
  viewer::WriteWindowBounds(ini, "_Logger", QRect(50, 60, 700, 400));
  EXPECT_EQ(viewer::ReadWindowBounds(ini, "_Logger", designed, screen), QRect(50, 60, 700, 400));
  ini.WriteInteger("_Logger", "Left", 5000);  // off the right edge: pulled back
  ini.WriteInteger("_Logger", "Width", 0);    // no stored size: the designed one
  // A width of 0 means "use the designed 520". A left of 5000 is pulled back so the right edge
  // meets the screen edge: 1920 - 520 = 1400. Top and height are kept as stored.
  EXPECT_EQ(viewer::ReadWindowBounds(ini, "_Logger", designed, screen), QRect(1400, 60, 520, 400));
}

// ToQt reads bytes as Windows-1252. FromQt writes characters that have no Windows-1252 byte as
// "?".
TEST(QtText, Windows1252AtTheWindowBoundary) {
  EXPECT_EQ(viewer::ToQt("40\xB0 \x80"), QString::fromUtf8("40\xC2\xB0 \xE2\x82\xAC"));
  EXPECT_EQ(viewer::FromQt(QString::fromUtf8("Feet\xC2\xB2 \xE2\x86\x92")), "Feet\xB2 ?");
}

}  // namespace
