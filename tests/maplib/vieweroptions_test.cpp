/*
 * Checks that ViewerOptions reads from and writes to an IniFile, and checks the helpers that place
 * the map window and logger on a screen of given size. Reading sets every field, either from the
 * file or to its default. Writing emits sections and keys in a fixed order.
 */
#include "maplib/vieweroptions.h"

#include <gtest/gtest.h>

namespace {

using namespace maplib;

// Reading an empty file resets every field, so the earlier PenWidth of 99 becomes the default 2.
TEST(ViewerOptions, DefaultsFromAnEmptyFile) {
  ViewerOptions o;
  o.PenWidth = 99;
  o.Read(IniFile());
  ViewerOptions d;
  EXPECT_EQ(o.PenWidth, 2);
  EXPECT_EQ(o.PenColor, 16711680);
  EXPECT_EQ(o.PositionFormat, 1);
  EXPECT_EQ(o.SpikeDistanceUnit, 3);
  EXPECT_EQ(o.CacheSizeCode, 1);
  EXPECT_TRUE(o.ElevationSmoothing && o.ShowAutoAnnotations && o.ShowWaypointDescription && o.HighQualityDisp);
  EXPECT_TRUE(o.HemisphereLetters && o.LatFirst && o.AnnotateCollars);
  EXPECT_FALSE(o.LetterAfterNumber || o.ShowWaypointName || o.ShowWaypointNote || o.KilometreGrid || o.PLS ||
               o.CornerTicks || o.ShowElevationBox || o.FactoryMode || o.AnnAllPositions);
  EXPECT_EQ(o.Top, 5);
  EXPECT_EQ(o.Left, 5);
  EXPECT_EQ(o.Width, 0);
  EXPECT_EQ(o.Height, 0);
  EXPECT_EQ(o.Scale, ScaleButton::Map24K);
  EXPECT_EQ(o.Tool, MouseTool::Bomb);
}

// What the map window writes into a new configuration file: every key but the read-only
// ones, with its default, keys and sections in their order.
TEST(ViewerOptions, DefaultsWrittenToANewFileInTheirOrder) {
  // Text joins lines with CRLF, puts a blank line between sections and writes flags as 1 or 0.
  // Scale and tool become one key per button, with only the chosen button set to 1.
  IniFile ini;
  ViewerOptions().Write(ini);
  EXPECT_EQ(ini.Text(),
            "[OPTIONS]\r\nAnnotateCollars=1\r\nAnnAllPositions=0\r\nCornerTicks=0\r\nDisplayNED=0\r\n"
            "ElevSmoothing=1\r\nElevUnits=0\r\nPLS=0\r\n1KGrid=0\r\nDispAutoHWP=1\r\nDispWPName=0\r\n"
            "DispWPDesc=1\r\nDispWPNote=0\r\nHighQualityDisp=1\r\nPenColor=16711680\r\nPenWidth=2\r\n"
            "DefCoorType=1\r\nSpikeDistanceDisplayType=3\r\nNWESLatLon=1\r\nDirAfterNum=0\r\nLatFirst=1\r\n"
            "CacheSizeCode=1\r\nAreaUnits=0\r\nCustomCoorName=\r\n\r\n"
            "[PLS]\r\nWarningShown=0\r\n\r\n"
            "[_CRVmain]\r\nTop=5\r\nLeft=5\r\nWidth=0\r\nHeight=0\r\n250K=0\r\n100K=0\r\n24K=1\r\n"
            "CursorBomb=1\r\nCursorHand=0\r\nCursorZoom=0\r\nCursorDraw=0\r\n\r\n"
            "[EXPORT]\r\nPath=\r\n\r\n"
            "[DispDistArea]\r\nAreaType=0\r\nDistType=0\r\n");
}

// A changed value in each section survives a write followed by a read into a fresh object.
TEST(ViewerOptions, WriteThenReadGivesTheSameAndButtonsReadInOrder) {
  ViewerOptions o;
  o.PenColor = 255;
  o.KilometreGrid = true;
  o.ShowWaypointDescription = false;
  o.ElevationUnit = 1;
  o.Top = -20;
  o.Width = 1200;
  o.Scale = ScaleButton::Map100K;
  o.Tool = MouseTool::Draw;
  o.ExportPath = "/home/u/export";
  o.AreaType = 2;
  o.PLSWarningShown = true;
  IniFile ini;
  o.Write(ini);
  // Map100K is stored as the `100K` key set to 1, with `24K` cleared.
  EXPECT_EQ(ini.ReadString("OPTIONS", "1KGrid", ""), "1");
  EXPECT_EQ(ini.ReadString("_CRVmain", "100K", ""), "1");
  EXPECT_EQ(ini.ReadString("_CRVmain", "24K", ""), "0");
  EXPECT_EQ(ini.ReadString("PLS", "WarningShown", ""), "1");
  // Only known keys are written, so these names never appear.
  EXPECT_FALSE(ini.ValueExists("_CRVmain", "Maximized"));
  EXPECT_FALSE(ini.ValueExists("OPTIONS", "MasterOfUniverse"));
  ViewerOptions r;
  r.Read(ini);
  EXPECT_EQ(r.PenColor, 255);
  EXPECT_TRUE(r.KilometreGrid);
  EXPECT_FALSE(r.ShowWaypointDescription);
  EXPECT_EQ(r.ElevationUnit, 1);
  EXPECT_EQ(r.Top, -20);
  EXPECT_EQ(r.Width, 1200);
  EXPECT_EQ(r.Scale, ScaleButton::Map100K);
  EXPECT_EQ(r.Tool, MouseTool::Draw);
  EXPECT_EQ(r.ExportPath, "/home/u/export");
  EXPECT_EQ(r.AreaType, 2);
  EXPECT_TRUE(r.PLSWarningShown);

  // Several buttons down (a hand-edited file): the first in reading order wins.
  struct Case {
    const char* keys;
    ScaleButton scale;
    MouseTool tool;
  } cases[] = {
      {"24K=1\r\n250K=1\r\n100K=1\r\n", ScaleButton::Map250K, MouseTool::Bomb},
      {"100K=1\r\n24K=1\r\nCursorDraw=1\r\nCursorZoom=1\r\n", ScaleButton::Map100K, MouseTool::Zoom},
      {"CursorBomb=1\r\nCursorHand=1\r\nCursorZoom=1\r\n", ScaleButton::Map24K, MouseTool::Hand},
      {"250K=0\r\n100K=0\r\n24K=0\r\nCursorBomb=0\r\n", ScaleButton::Map24K, MouseTool::Bomb},
  };
  // Traced through the cases, scale is read in the order 250K, 100K, 24K, and 24K is also used
  // when no button is set. The tools are read in the order Hand, Zoom, Draw, and Bomb is used when
  // none of them is set, so a set Bomb loses to Hand.
  for (const Case& c : cases) {
    IniFile f;
    f.Parse(std::string("[_CRVmain]\r\n") + c.keys);
    ViewerOptions v;
    v.Read(f);
    EXPECT_EQ(v.Scale, c.scale) << c.keys;
    EXPECT_EQ(v.Tool, c.tool) << c.keys;
  }
}

// The designed bounds are returned until the section holds values. The section name is matched in
// any case: it is written as `_Logger` and read as `_logger`.
TEST(WindowBounds, DesignedBoundsUntilSaved) {
  IniFile ini;
  WindowBounds designed{10, 20, 300, 200};
  WindowBounds b = ReadWindowBounds(ini, "_Logger", designed);
  EXPECT_EQ(b.Width, 300);
  WriteWindowBounds(ini, "_Logger", {1, 2, 3, 4});
  b = ReadWindowBounds(ini, "_logger", designed);
  EXPECT_EQ(b.Top, 1);
  EXPECT_EQ(b.Left, 2);
  EXPECT_EQ(b.Width, 3);
  EXPECT_EQ(b.Height, 4);
}

// A width or height of 0 is taken from the screen. On a 1920×1080 screen the window is 1910 wide
// (1920 less 5 on each side) and 1055 high (1080 less 25).
TEST(WindowBounds, MapWindowAndLoggerPlacements) {
  ViewerOptions o;  // width and height 0: from the screen
  WindowBounds b = MainWindowBounds(o, 1920, 1080);
  EXPECT_EQ(b.Top, 5);
  EXPECT_EQ(b.Left, 5);
  EXPECT_EQ(b.Width, 1910);
  EXPECT_EQ(b.Height, 1055);
  o.Width = 800;
  // A negative height counts as unset, while the set width of 800 is kept.
  o.Height = -3;
  b = MainWindowBounds(o, 1920, 1080);
  EXPECT_EQ(b.Width, 800);
  EXPECT_EQ(b.Height, 1055);

  // The default height is 1050, 5 less than the height computed from the screen above.
  WindowBounds d = DefaultMainWindowBounds(1920, 1080);
  EXPECT_EQ(d.Top, 5);
  EXPECT_EQ(d.Left, 5);
  EXPECT_EQ(d.Width, 1910);
  EXPECT_EQ(d.Height, 1050);
  // The logger is a quarter of the screen (480×270), with its bottom-right corner at 1915,1055.
  WindowBounds l = DefaultLoggerBounds(1920, 1080);
  EXPECT_EQ(l.Width, 480);
  EXPECT_EQ(l.Height, 270);
  EXPECT_EQ(l.Left + l.Width, 1915);
  EXPECT_EQ(l.Top + l.Height, 1055);
}

}  // namespace
