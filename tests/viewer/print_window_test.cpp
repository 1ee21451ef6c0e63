// Printing from the map window: the scale dialog's main flow, the print preview's two
// controls, printing the viewed and the entire map into PDF files, cancelling, and the
// "Printing" progress window.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <fstream>
#include <iterator>

#include "tests/viewer/mapwindow_fixture.h"
#include "tests/viewer/screenshot.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/print/printingwindow.h"

namespace {

using testfixture::ActionNamed;
using testfixture::Fixture;

QPushButton* ButtonNamed(QWidget& w, const QString& text) {
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

bool IsPdf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  return head == "%PDF-";
}

// The map window on the test map, printing into PDF files in the fixture's folder; the
// questions are answered with `answer` and kept.
struct PrintFixture {
  Fixture f;
  std::unique_ptr<viewer::MapWindow> w = f.Window();
  viewer::PrintCommands& print = w->Parts().print;
  std::vector<std::string> questions;
  bool answer = true;
  std::filesystem::path pdf = f.dir / "page.pdf";

  PrintFixture() {
    EXPECT_TRUE(w->ShowMap(0));
    print.Printer().UsePdf(pdf.string(), QPageSize::Letter, false);
    print.confirm = [this](const std::string& q) {
      questions.push_back(q);
      return answer;
    };
    print.askPdfFile = [this](const std::string&) { return pdf.string(); };
  }
};

TEST(PrintWindow, ScaleDialogTurnsPreviewOnShapesTheViewAndForcesTheScaleChosen) {
  PrintFixture t;
  QAction* preview = ActionNamed(*t.w, "&Print Preview");
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->isChecked());
  ActionNamed(*t.w, "&Setup Printer, Map Scale...")->trigger();
  viewer::PrintScaleDialog* d = t.print.ScaleDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->windowTitle(), "Set Printed Map Scale");
  // Preview on: the menu item and the toolbar button together.
  EXPECT_TRUE(preview->isChecked());
  auto* button = t.w->findChild<QToolButton*>("btPriPV");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isChecked());
  // The view has the page's proportions (8 x 10.5 printable inches of a letter page).
  const viewer::PrinterFacts page = t.print.Printer().Facts();
  const QWidget* viewport = t.w->View()->viewport();
  EXPECT_NEAR(static_cast<double>(viewport->width()) / viewport->height(),
              page.PageWidthInches() / page.PageHeightInches(), 0.01);

  // The 1:24,000 button of a 1:24,000 map.
  QPushButton* b24 = ButtonNamed(*d, "1:24,000");
  ASSERT_NE(b24, nullptr);
  b24->click();
  EXPECT_EQ(t.print.Forced().metresPerInch, 609.6L);
  const int expectedZoom = viewer::ZoomForScale(609.6L, viewport->width(), page, 10);
  EXPECT_EQ(t.w->CurrentZoom(), std::clamp(expectedZoom, 5, 700));
  const std::vector<std::string> lines = d->ResultLines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[4], "1 Inch = 610 Meters");
  EXPECT_EQ(d->findChild<QLabel*>("Result")->text().split('\n').size(), 9);
  testfixture::Shoot(*d, "print_scale_dialog");

  // The nudge control at 5: the view at 5 %, the scale it then prints at kept.
  d->findChild<QSpinBox*>("NudgeScale")->setValue(5);
  EXPECT_EQ(t.w->CurrentZoom(), 5);
  EXPECT_EQ(t.print.Forced().zoom, 5);
  EXPECT_EQ(t.print.Forced().metresPerInch, *t.print.ViewedScale());

  // Turning preview off from the button takes the menu item along.
  button->click();
  EXPECT_FALSE(preview->isChecked());
}

TEST(PrintWindow, CustomScaleThatIsNotANumberIsNamedAndForcesNothing) {
  PrintFixture t;
  t.print.ShowScaleDialog();
  viewer::PrintScaleDialog* d = t.print.ScaleDialog();
  std::vector<std::string> said;
  d->showMessage = [&](const std::string& s) { said.push_back(s); };
  ButtonNamed(*d, "&Custom Scale...")->click();
  auto* value = d->findChildren<QLineEdit*>().back();
  value->setText("two");
  ButtonNamed(*d, "&Set")->click();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "Unable to convert your custom measurement 'two' to a number.");
  EXPECT_EQ(t.print.Forced().metresPerInch, -1);
  value->setText("1");
  ButtonNamed(*d, "&Set")->click();  // one mile to the inch, the unit kept from the settings
  EXPECT_EQ(t.print.Forced().metresPerInch, 1609.344L);
  // Ticking the high-definition driver warns.
  d->findChild<QCheckBox*>()->setChecked(true);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[1].substr(0, 46), "Enabling the High Definition Print Driver may ");
}

TEST(PrintWindow, ForcedScalePrintsWithoutAskingAndAChangedZoomAsksWithTheScalePrinted) {
  PrintFixture t;
  t.print.ForceScale(609.6L);
  EXPECT_TRUE(t.print.PrintViewedMap());
  EXPECT_TRUE(t.questions.empty());
  EXPECT_TRUE(IsPdf(t.pdf));
  EXPECT_EQ(t.print.LastStatus(), "Image printed on PDF file " + t.pdf.string());

  // Another zoom: the question states the view's own scale; Cancel prints nothing.
  std::filesystem::remove(t.pdf);
  t.w->FitMap(viewer::ViewGeometry::Fit::Percent, t.w->CurrentZoom() + 7);
  const long double stated = *t.print.ViewedScale();
  EXPECT_NE(stated, 609.6L);
  t.answer = false;
  EXPECT_FALSE(t.print.PrintViewedMap());
  ASSERT_EQ(t.questions.size(), 1u);
  EXPECT_EQ(t.questions[0], viewer::ConfirmViewedText("Test Quad", t.print.Printer().Name(), stated));
  EXPECT_FALSE(std::filesystem::exists(t.pdf));
  t.answer = true;
  EXPECT_TRUE(t.print.PrintViewedMap());
  EXPECT_TRUE(IsPdf(t.pdf));
}

TEST(PrintWindow, EntireMapAsksWithTheImageSizeAndPrints) {
  PrintFixture t;
  t.answer = false;
  ActionNamed(*t.w, "&Print Entire Map")->trigger();
  ASSERT_EQ(t.questions.size(), 1u);
  EXPECT_NE(t.questions[0].find("(120,000 bytes)"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(t.pdf));
  t.answer = true;
  EXPECT_TRUE(t.print.PrintEntireMap());
  EXPECT_TRUE(IsPdf(t.pdf));
  EXPECT_TRUE(t.w->isEnabled());
}

// A progress that asks to cancel once the map is on the page.
class CancellingProgress : public viewer::PrintProgress {
 public:
  void Step(const std::string& text) override {
    steps.push_back(text);
    if (text == "Pass done...") cancelled = true;
  }
  bool Cancelled() const override { return cancelled; }
  std::vector<std::string> steps;
  bool cancelled = false;
};

TEST(PrintWindow, CancelledJobWritesNoFileAndStopsBeforeTheAnnotations) {
  testsupport::TempDir dir;
  viewer::PrinterSetup printer;
  const std::filesystem::path out = dir / "cancelled.pdf";
  printer.UsePdf(out.string(), QPageSize::A4, true);
  EXPECT_TRUE(printer.Landscape());
  viewer::PrintTarget target(printer, "Cartavo: test");
  QPainter painter;
  std::string error;
  ASSERT_TRUE(target.Begin(painter, error)) << error;
  QImage image(400, 300, QImage::Format_Indexed8);
  image.setColorTable({qRgb(250, 250, 250)});
  image.fill(0);
  viewer::MapPage page;
  page.image = &image;
  page.rect = {0, 0, 399, 299};
  page.metresPerInch = 609.6L;
  page.utmScaleX = 10;
  page.utmScaleY = -10;
  page.printer = printer.Facts();
  bool annotated = false;
  page.annotate = [&](QPainter&, const annotations::RenderParams&) { annotated = true; };
  CancellingProgress progress;
  const viewer::PageOutcome outcome = viewer::DrawMapPage(painter, page, progress);
  EXPECT_EQ(outcome.kind, viewer::PageOutcome::Kind::Cancelled);
  EXPECT_FALSE(annotated);
  const std::vector<std::string> steps = {"Clip image...",         "Force scale...",
                                          "Create DIB...",         "Global lock image...",
                                          "Loading image data...", "Normal quality pass to printer...",
                                          "Pass done..."};
  EXPECT_EQ(progress.steps, steps);
  EXPECT_TRUE(target.End(painter, true, error));
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(PrintWindow, PrintingWindowSaysAbortingOnceAndStartsAfresh) {
  viewer::PrintingWindow w;
  w.Start("Printing\nTest Quad\non\nOffice");
  w.Step("Begin printing...");
  EXPECT_EQ(w.StepText(), "Begin printing...");
  w.Cancel();
  w.Cancel();
  EXPECT_TRUE(w.Cancelled());
  EXPECT_EQ(w.Heading(), "Printing\nTest Quad\non\nOffice\nAborting...");
  w.Start("Printing\nTest Quad\non\nOffice");
  EXPECT_FALSE(w.Cancelled());
}

}  // namespace
