// The GPS tool's windows under the offscreen platform: the focus window, and the main
// window coming forward when another program asks through its tag.
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <unistd.h>

#include "common/version.h"
#include "gps/windows/focuswindow.h"
#include "gps/windows/gpstoolwindow.h"
#include "ipc/ipcblock.h"
#include "ipc/programtag.h"
#include "ipc/sharedblock.h"

namespace {

// Runs the event loop until `done` or 10 seconds have passed.
template <typename Done>
bool ProcessUntil(Done done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

TEST(FocusWindow, StaysOnTopShowsItsLabelAndClosesItselfUnasked) {
  gps::FocusWindow focus("GPS Tool!");
  EXPECT_EQ(focus.windowTitle(), "Focus");
  EXPECT_TRUE(focus.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(focus.windowFlags() & Qt::WindowCloseButtonHint);
  const auto labels = focus.findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "GPS Tool!");
  EXPECT_EQ(labels[0]->alignment(), Qt::AlignCenter);
  // Should the window not close by itself, this accepts it and the result tells.
  QTimer::singleShot(5000, &focus, &QDialog::accept);
  bool shownWhileOpen = false;
  QTimer::singleShot(0, [&] {
    shownWhileOpen = focus.isVisible();
    if (const char* dir = std::getenv("CARTAVO_SCREENSHOT_DIR")) focus.grab().save(QString(dir) + "/focus.png");
  });
  EXPECT_EQ(focus.exec(), QDialog::Rejected);
  EXPECT_TRUE(shownWhileOpen);
  EXPECT_FALSE(focus.isVisible());
}

TEST(GpsToolWindow, ComesForwardWhenAnotherProgramAsksThroughItsTag) {
  setenv("CARTAVO_SESSION", ("gps-window-test-" + std::to_string(getpid())).c_str(), 1);
  const std::filesystem::path self = "/opt/test/crvgps-window-test";
  auto tag = std::make_unique<ipc::RunningProgramTag>();
  tag->Register(self);
  {
    gps::GpsToolWindow window(std::move(tag));
    EXPECT_EQ(window.windowTitle().toStdString(), std::string("GPS Tool   (Ver: ") + common::kProgramVersion + ")");
    window.show();
    ipc::RunningProgramTag other;
    ASSERT_TRUE(ProcessUntil([&] { return other.IsProgramRunning(self); })) << "the tag beats";
    EXPECT_EQ(window.TimesBroughtForward(), 0);
    other.RequestFront(self);
    ASSERT_TRUE(ProcessUntil([&] { return window.TimesBroughtForward() == 1; }));
    EXPECT_TRUE(window.isVisible());
    // The request is taken once.
    for (int i = 0; i < 30; ++i) QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(window.TimesBroughtForward(), 1);
  }
  ipc::SharedBlock::Remove(ipc::TagBlockName(self));
  ipc::SharedBlock::Remove(ipc::kIpcBlockName);
  unsetenv("CARTAVO_SESSION");
}

}  // namespace
