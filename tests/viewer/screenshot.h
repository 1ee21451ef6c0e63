#pragma once
// Pictures of windows for a person to look at. Window tests call Shoot at the point of
// their main flow; the pictures are written only when the run asks for them:
//   CARTAVO_SCREENSHOT_DIR=/tmp/shots build/tests/viewer/viewer_test
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QWidget>

#include <cstdlib>

namespace testfixture {

inline void Shoot(QWidget& w, const char* name) {
  if (const char* dir = std::getenv("CARTAVO_SCREENSHOT_DIR")) {
    // Texts set since the last layout: each level of nested layouts asks the next one up.
    for (int level = 0; level < 8; ++level) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(w.grab().save(QString("%1/%2.png").arg(QString::fromLocal8Bit(dir), name))) << name;
  }
}

}  // namespace testfixture
