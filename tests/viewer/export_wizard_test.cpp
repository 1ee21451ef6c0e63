// "Map Export Wizard" under the offscreen platform: the boxes follow the model's rules as
// the user clicks and types.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "viewer/export/exportwizard.h"

namespace {

using viewer::ExportWizard;
using viewer::ExportWizardModel;

// Looks a child up by its object name. EXPECT_NE is used because gtest's ASSERT macros only work
// in functions returning void, so a missing child is reported by name and the null pointer is
// still returned.
template <typename T>
T* Find(ExportWizard& w, const char* name) {
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// The viewed area is 1000 x 800 and the entire map is 5000 x 6000, so the two sources give
// different sizes. The model is declared first so that it outlives the wizard, which writes back
// into it.
struct WizardFixture {
  ExportWizardModel model;
  std::unique_ptr<ExportWizard> wizard;
  WizardFixture() {
    model.viewedWidth = 1000;
    model.viewedHeight = 800;
    model.entireWidth = 5000;
    model.entireHeight = 6000;
    model.settings.filename = "/tmp/out/map.tif";
    wizard = std::make_unique<ExportWizard>(model);
  }
};

TEST(ExportWizardWindow, CaptionsFollowTheFileName) {
  WizardFixture f;
  auto* info = Find<QCheckBox>(*f.wizard, "cbFileDesc");
  auto* world = Find<QCheckBox>(*f.wizard, "cbTFW");
  EXPECT_EQ(info->text(), "Write description of map image to: /tmp/out/map.txt");
  EXPECT_EQ(world->text(), "Write a .tfw worldfile to: /tmp/out/map.tfw");
  // Setting the text is enough: the captions and model.settings.filename follow the change, and
  // the world-file extension comes from the new name, so .gif gives .gfw.
  Find<QLineEdit>(*f.wizard, "eOutFile")->setText("/tmp/out/shot.gif");
  EXPECT_EQ(world->text(), "Write a .gfw worldfile to: /tmp/out/shot.gfw");
  EXPECT_EQ(f.model.settings.filename, "/tmp/out/shot.gif");
}

// The clipboard disables the file boxes; annotations enable their grids; resampling off
// shows the source size in the disabled output boxes and hides the scale.
TEST(ExportWizardWindow, EnableRules) {
  WizardFixture f;
  ExportWizard& w = *f.wizard;
  auto* file = Find<QLineEdit>(w, "eOutFile");
  auto* toFile = Find<QRadioButton>(w, "fbToFile");
  auto* toClipboard = Find<QRadioButton>(w, "rbToClipboard");
  EXPECT_TRUE(toClipboard->isChecked());
  EXPECT_FALSE(file->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>(w, "cbTFW")->isEnabled());
  toFile->setChecked(true);
  EXPECT_TRUE(file->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(w, "btBrowse")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>(w, "cbCompress")->isEnabled());
  EXPECT_FALSE(f.model.settings.toClipboard);

  auto* annotations = Find<QCheckBox>(w, "cbIncAnnotations");
  auto* grid = Find<QCheckBox>(w, "cbUTMGrid");
  annotations->setChecked(false);
  EXPECT_FALSE(grid->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>(w, "cbLLGrid")->isEnabled());
  annotations->setChecked(true);
  EXPECT_TRUE(grid->isEnabled());

  // Resampling starts off, so the read-only output width shows the viewed width of 1000.
  auto* finalWidth = Find<QLineEdit>(w, "eFinalWidth");
  EXPECT_FALSE(finalWidth->isEnabled());
  EXPECT_EQ(finalWidth->text(), "1000");
  EXPECT_TRUE(Find<QLineEdit>(w, "eScale")->isHidden());
  // The entire map as the source.
  for (QRadioButton* b : w.findChildren<QRadioButton*>())
    if (b->text() == "the Entire map") b->setChecked(true);
  EXPECT_EQ(Find<QLineEdit>(w, "SourceWidth")->text(), "5000");
  EXPECT_EQ(finalWidth->text(), "5000");
  // 5000 x 6000 pixels is 30,000,000 pixels, which is 90,000,000 bytes at three bytes each. With
  // 8-bit output it is one byte each, or 30,000,000, and the same 56 extra bytes appear in both.
  EXPECT_EQ(Find<QLabel>(w, "lImageSize")->text(), "Exported image will occupy 90,000,056 bytes in memory.");
  Find<QCheckBox>(w, "cbForce8Bit")->setChecked(true);
  EXPECT_EQ(Find<QLabel>(w, "lImageSize")->text(), "Exported image will occupy 30,000,056 bytes in memory.");
}

TEST(ExportWizardWindow, ScaleAndOutputBoxesFollowEachOther) {
  WizardFixture f;
  ExportWizard& w = *f.wizard;
  auto* resample = Find<QCheckBox>(w, "cbResample");
  auto* scale = Find<QLineEdit>(w, "eScale");
  auto* finalWidth = Find<QLineEdit>(w, "eFinalWidth");
  auto* finalHeight = Find<QLineEdit>(w, "eFinalHeight");
  resample->setChecked(true);
  EXPECT_FALSE(scale->isHidden());
  EXPECT_TRUE(finalWidth->isEnabled());
  // 50 % of the viewed 1000 x 800 gives 500 x 400.
  EXPECT_EQ(finalWidth->text(), "500");  // the stored 50 %
  EXPECT_EQ(finalHeight->text(), "400");
  // Typing a scale: the output boxes follow; leaving the box shows one decimal.
  scale->setText("250");
  // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand. 250 % of 1000
  // would be 2500, but the width shows 1000, and the scale then reads 100.0.
  emit scale->textEdited("250");
  EXPECT_EQ(finalWidth->text(), "1000");
  emit scale->editingFinished();
  EXPECT_EQ(scale->text(), "100.0");
  // A height typed and finished: limited to 500 first.
  finalHeight->setText("4000");
  // setText clears the modified flag, so it is set again, as real typing would leave it.
  finalHeight->setModified(true);
  emit finalHeight->editingFinished();
  EXPECT_EQ(finalHeight->text(), "500");
  // 500 of the viewed 800 is 62.5 %, and 62.5 % of 1000 gives the width 625.
  EXPECT_EQ(scale->text(), "62.5");
  EXPECT_EQ(finalWidth->text(), "625");
  EXPECT_EQ(f.model.FinalWidth(), 625);
  // A width typed.
  finalWidth->setText("250");
  finalWidth->setModified(true);
  emit finalWidth->editingFinished();
  // 250 of 1000 is 25 %, so the height becomes 25 % of 800, which is 200.
  EXPECT_EQ(scale->text(), "25.0");
  EXPECT_EQ(finalHeight->text(), "200");
  EXPECT_EQ(f.model.FinalHeight(), 200);
}

// The wizard drawn whole; with CARTAVO_SCREENSHOT_DIR set, its picture goes there for the eye.
TEST(ExportWizardWindow, DrawsAllItsGroups) {
  WizardFixture f;
  f.model.settings.toClipboard = false;
  f.model.settings.worldFile = f.model.settings.infoFile = true;
  f.model.settings.resample = true;
  f.model.ScaleEdited();
  f.wizard->Refresh();
  // The wizard takes its preferred size before grab renders it offscreen; both sides above 300
  // pixels show that every group was laid out.
  f.wizard->adjustSize();
  const QImage shot = f.wizard->grab().toImage();
  EXPECT_GT(shot.width(), 300);
  EXPECT_GT(shot.height(), 300);
  if (const QByteArray dir = qgetenv("CARTAVO_SCREENSHOT_DIR"); !dir.isEmpty())
    shot.save(QString::fromLocal8Bit(dir) + "/export-wizard.png");
}

}  // namespace
