/*
 * The setup window: four tabs of settings, an activity log, menus and a build panel. job_ holds
 * the settings. ShowJob copies job_ into the controls with updating_ set, so the controls' signals
 * do not write back. ReadControls copies the controls into job_, and ReCalcGUI recomputes the
 * corner geometry from the session's map table and job_ and refreshes the corner texts, warning,
 * info and preview button. Corner edits mark editDirty_ while typing; on editingFinished ApplyEdit
 * parses the text into job_, and ReCalcGUI rewrites it in the chosen style. Focusing a corner edit
 * makes it the fixed point, which MarkFixedPoint highlights.
 */
#include "mosaika/windows/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "geodesy/coordformat.h"
#include "geodesy/coordparse.h"
#include "geodesy/distance.h"
#include "geodesy/utm.h"
#include "imagefiles/qtext.h"

namespace mosaika {

using imagefiles::FromQt;
using imagefiles::ToQt;

namespace {

// Buttons get ids 0 to n-1 in list order, the integers stored in the job's fields, and object
// names of `name` plus the index. The group is owned by `owner` and the buttons by `box`.
QButtonGroup* RadioGroup(QWidget* owner, QGroupBox* box, const QStringList& items, const QString& name) {
  auto* group = new QButtonGroup(owner);
  auto* layout = new QVBoxLayout(box);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], box);
    b->setObjectName(name + QString::number(i));
    group->addButton(b, i);
    layout->addWidget(b);
  }
  return group;
}

// The status tip is what eventFilter shows in the status bar when the edit gains focus.
QLineEdit* CornerEdit(QWidget* parent, const char* name, const char* hint) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setStatusTip(hint);
  e->setMinimumWidth(150);
  return e;
}

}  // namespace

// Tabs are added in the order Settings, Annotations, Output File, Build, Activity Log. ShowJob
// runs last, once every control it fills exists.
MainWindow::MainWindow(SeamerSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session), ui_(*this), job_(DefaultJob(session.seamerDir)) {
  setWindowTitle(ToQt(caption_));
  setMinimumSize(400, 450);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("setupTabs");
  tabs_->addTab(MakeSettingsTab(), "Settings");
  tabs_->addTab(MakeAnnotationsTab(), "Annotations");
  tabs_->addTab(MakeOutputTab(), "Output File");
  tabs_->addTab(MakeBuildTab(), "Build Mosaika");
  log_ = new QPlainTextEdit(this);
  log_->setObjectName("activityLog");
  log_->setReadOnly(true);
  tabs_->addTab(log_, "Activity Log");
  setCentralWidget(tabs_);
  statusBar()->setObjectName("statusBar");
  MakeMenus();
  // Switching tabs recomputes, so the Build tab shows the effect of changes made on other tabs.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { ReCalcGUI(); });
  ShowJob();
}

// Program settings are saved whenever the window is destroyed.
MainWindow::~MainWindow() { SaveProgramSettings(); }

QWidget* MainWindow::MakeSettingsTab() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  auto* unitsBox = new QGroupBox("Width and Height Units", page);
  units_ = RadioGroup(this, unitsBox, {"Feet", "Yards", "Meters", "Miles"}, "units");
  auto* styleBox = new QGroupBox("NW, SE and Center Coordinate Style", page);
  coordinateStyle_ = RadioGroup(this, styleBox, {"D M S", "D M.m", "D.d", "UTM"}, "coordinateStyle");
  auto* scaleBox = new QGroupBox("Source Map Scale", page);
  sourceScale_ = RadioGroup(this, scaleBox, {"1:24,000", "1:63,360 (Alaska)"}, "sourceScale");
  fastSeek_ = new QCheckBox("Enable Fast Seeking through unmapped areas", page);
  fastSeek_->setObjectName("fastSeek");
  grid->addWidget(unitsBox, 0, 0);
  grid->addWidget(styleBox, 0, 1);
  grid->addWidget(scaleBox, 1, 0);
  grid->addWidget(fastSeek_, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);
  // The unit, coordinate style and scale all change what the Build tab shows, so a click reads the
  // controls and then recomputes.
  for (QButtonGroup* g : {units_, coordinateStyle_, sourceScale_})
    connect(g, &QButtonGroup::idClicked, this, [this] {
      ReadControls();
      ReCalcGUI();
    });
  // Fast seeking changes nothing on screen, so it is only read into job_.
  connect(fastSeek_, &QCheckBox::toggled, this, [this] { ReadControls(); });
  return page;
}

QWidget* MainWindow::MakeAnnotationsTab() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  recollar_ = new QCheckBox("Recollar (add borders to) Mosaika", page);
  recollar_->setObjectName("recollar");
  annotationOptions_ = new QGroupBox("Collared Annotation Options", page);
  auto* options = new QVBoxLayout(annotationOptions_);
  utmGrid_ = new QCheckBox("Overlay UTM Grid on Mosaika", annotationOptions_);
  latLonGrid_ = new QCheckBox("Overlay Lat/Lon Grid on Mosaika", annotationOptions_);
  addScale_ = new QCheckBox("Include a Map Scale", annotationOptions_);
  auto* titleBox = new QGroupBox("South East Corner Title", annotationOptions_);
  title_ = new QLineEdit(titleBox);
  title_->setObjectName("title");
  (new QVBoxLayout(titleBox))->addWidget(title_);
  for (QWidget* w : std::initializer_list<QWidget*>{utmGrid_, latLonGrid_, addScale_, titleBox}) options->addWidget(w);
  layout->addWidget(recollar_);
  layout->addWidget(annotationOptions_);
  layout->addStretch(1);
  for (QCheckBox* c : {recollar_, utmGrid_, latLonGrid_, addScale_})
    connect(c, &QCheckBox::toggled, this, [this] {
      ReadControls();
      ReCalcGUI();
    });
  // The title is read only when editing finishes, not on every keystroke.
  connect(title_, &QLineEdit::editingFinished, this, [this] { ReadControls(); });
  return page;
}

QWidget* MainWindow::MakeOutputTab() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  toViewer_ = new QRadioButton("Output Mosaika to Cartavo", page);
  toViewer_->setObjectName("toViewer");
  toPicture_ = new QRadioButton("Export Mosaika as generic graphic picture", page);
  toPicture_->setObjectName("toPicture");
  mapNameGroup_ = new QGroupBox("Cartavo Map Name", page);
  auto* mapForm = new QGridLayout(mapNameGroup_);
  mapFile_ = CornerEdit(mapNameGroup_, "mapFile", "Enter a filename to write the Mosaika to");
  auto* browseMap = new QPushButton("...", mapNameGroup_);
  cv3Compression_ = new QComboBox(mapNameGroup_);
  cv3Compression_->setObjectName("cv3Compression");
  cv3Compression_->addItems({"Maximum (slow)", "High", "Low (fast)"});
  mapForm->addWidget(mapFile_, 0, 0);
  mapForm->addWidget(browseMap, 0, 1);
  mapForm->addWidget(new QLabel("File Compression (does not change image quality)", mapNameGroup_), 1, 0, 1, 2);
  mapForm->addWidget(cv3Compression_, 2, 0, 1, 2);
  exportGroup_ = new QGroupBox("Export File", page);
  auto* exportForm = new QGridLayout(exportGroup_);
  exportFile_ = CornerEdit(exportGroup_, "exportFile", "Enter a filename to write the Mosaika to");
  auto* browseExport = new QPushButton("...", exportGroup_);
  compress_ = new QCheckBox("Compress output file if possible", exportGroup_);
  compress_->setObjectName("compress");
  exportForm->addWidget(exportFile_, 0, 0);
  exportForm->addWidget(browseExport, 0, 1);
  exportForm->addWidget(compress_, 1, 0, 1, 2);
  for (QWidget* w : std::initializer_list<QWidget*>{toViewer_, toPicture_, mapNameGroup_, exportGroup_})
    layout->addWidget(w);
  layout->addStretch(1);
  // Both radio buttons share a parent, so they exclude each other. toggled fires on both check and
  // uncheck, and this one connection catches a switch in either direction.
  connect(toViewer_, &QRadioButton::toggled, this, [this] {
    ReadControls();
    ReCalcGUI();
  });
  connect(browseMap, &QPushButton::clicked, this, &MainWindow::BrowseMapFile);
  connect(browseExport, &QPushButton::clicked, this, &MainWindow::BrowseExport);
  for (QLineEdit* e : {mapFile_, exportFile_}) {
    // The filter lets eventFilter show each edit's status tip on focus.
    e->installEventFilter(this);
    connect(e, &QLineEdit::editingFinished, this, [this] {
      ReadControls();
      ReCalcGUI();
    });
  }
  connect(cv3Compression_, &QComboBox::currentIndexChanged, this, [this] { ReadControls(); });
  connect(compress_, &QCheckBox::toggled, this, [this](bool on) {
    ReadControls();
    // The warning appears only for a check made by the user: updating_ is set while ShowJob fills
    // controls, and the window is not visible before it is first shown.
    if (on && isVisible() && !updating_)
      QMessageBox::warning(this, "Mosaika",
                           "Many image viewing programs have problems with some compression methods. If you can not "
                           "view the generated image, try unchecking the compression option.");
  });
  return page;
}

QWidget* MainWindow::MakeBuildTab() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  // The rectangle: north-west corner top left, south-east bottom right, centre in the
  // middle, height at the right, width below.
  diagram_ = new QWidget(page);
  diagram_->setObjectName("cornerDiagram");
  diagram_->setAutoFillBackground(true);
  QPalette grey = diagram_->palette();
  grey.setColor(QPalette::Window, QColor(192, 192, 192));
  diagram_->setPalette(grey);
  auto* g = new QGridLayout(diagram_);
  northWest_ = CornerEdit(diagram_, "northWest", "Enter the North West coordinates of the map");
  southEast_ = CornerEdit(diagram_, "southEast", "Enter the South West coordinates of the map");
  centre_ = CornerEdit(diagram_, "centre", "Enter the center coordinates of the map");
  height_ = CornerEdit(diagram_, "height", "Enter the height of the map");
  width_ = CornerEdit(diagram_, "width", "Enter the desired width of the map");
  // MarkFixedPoint moves this tick mark under whichever edit is the fixed point.
  tick_ = new QLabel(QString::fromUtf8("\u2714"), diagram_);
  tick_->setObjectName("fixedPointMark");
  // Each Clip button captures its fixed point by value and loads that corner from the clipboard.
  const auto clip = [this](int fixedPoint) {
    auto* b = new QPushButton("Clip", diagram_);
    b->setFixedWidth(44);
    b->setToolTip("Load coordinate from the Clipboard");
    connect(b, &QPushButton::clicked, this, [this, fixedPoint] { FromClipboard(fixedPoint); });
    return b;
  };
  // NW sits at (0,0), centre at (1,1) and SE at (2,2), each with its Clip button just to the
  // right. Height is at (1,3) and width at (3,1).
  g->addWidget(northWest_, 0, 0);
  g->addWidget(clip(kFixNorthWest), 0, 1);
  g->addWidget(centre_, 1, 1);
  g->addWidget(clip(kFixCentre), 1, 2);
  g->addWidget(southEast_, 2, 2);
  g->addWidget(clip(kFixSouthEast), 2, 3);
  g->addWidget(height_, 1, 3);
  g->addWidget(width_, 3, 1);
  for (QLineEdit* e : {northWest_, southEast_, centre_, width_, height_}) {
    e->installEventFilter(this);
    // textEdited fires only for typing, not setText, so ReCalcGUI's rewrites never mark an edit
    // dirty. ApplyEdit then ignores a focus loss without typing.
    connect(e, &QLineEdit::textEdited, this, [this] { editDirty_ = true; });
    connect(e, &QLineEdit::editingFinished, this, [this, e] { ApplyEdit(e); });
  }
  baseZone_ = new QLabel(page);
  baseZone_->setObjectName("baseZone");
  infoGroup_ = new QGroupBox("Mosaika Output Information", page);
  info_ = new QLabel(infoGroup_);
  info_->setObjectName("outputInfo");
  info_->setWordWrap(true);
  (new QVBoxLayout(infoGroup_))->addWidget(info_);
  warning_ = new QLabel(page);
  warning_->setObjectName("cornerWarning");
  warning_->setStyleSheet("color: #b00000; font-weight: bold");
  make_ = new QPushButton("&Make Mosaika", page);
  make_->setObjectName("makeMosaika");
  preview_ = new QPushButton("Preview Current Image", page);
  preview_->setObjectName("preview");
  stop_ = new QPushButton("Stop", page);
  stop_->setObjectName("stop");
  stop_->setEnabled(false);
  mapProgress_ = new QProgressBar(page);
  mapProgress_->setObjectName("mapProgress");
  mapProgress_->setFormat("Map %p%");
  overallProgress_ = new QProgressBar(page);
  overallProgress_->setObjectName("overallProgress");
  overallProgress_->setFormat("Overall %p%");
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{make_, preview_, stop_}) buttons->addWidget(w);
  for (QWidget* w : std::initializer_list<QWidget*>{diagram_, baseZone_, infoGroup_, warning_}) layout->addWidget(w);
  layout->addLayout(buttons);
  layout->addWidget(mapProgress_);
  layout->addWidget(overallProgress_);
  layout->addStretch(1);
  connect(make_, &QPushButton::clicked, this, [this] { MakeMosaika(); });
  connect(preview_, &QPushButton::clicked, this, &MainWindow::ShowPreview);
  connect(stop_, &QPushButton::clicked, this, &MainWindow::StopRun);
  return page;
}

void MainWindow::MakeMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("&Open Configuration", QKeySequence("Ctrl+O"), this, [this] {
    const QString name =
        QFileDialog::getOpenFileName(this, "Select a Mosaika Config File to Open", ToQt(session_.seamerDir.string()),
                                     "Mosaika Config (*.mkc);;All Files (*.*)");
    if (!name.isEmpty()) OpenConfiguration(FromQt(name));
    // Recomputes even when the dialog is cancelled.
    ReCalcGUI();
  });
  file->addAction("&Save Configuration", QKeySequence("Ctrl+S"), this, [this] {
    const QString name = QFileDialog::getSaveFileName(this, "Save Current Mosaika Config to File",
                                                      ToQt((session_.seamerDir / "Default.MKC").string()),
                                                      "Mosaika Config (*.mkc);;All Files (*.*)");
    if (name.isEmpty()) return;
    std::filesystem::path p = FromQt(name);
    // A name typed without an extension gets ".mkc".
    if (!p.has_extension()) p += ".mkc";
    SaveConfiguration(p);
  });
  outputTabAction_ =
      file->addAction("&Output File Tab", QKeySequence("Alt+O"), this, [this] { tabs_->setCurrentIndex(kOutputTab); });
  makeTabAction_ =
      file->addAction("&Make Map Tab", QKeySequence("Alt+M"), this, [this] { tabs_->setCurrentIndex(kBuildTab); });
  file->addAction("&Settings Tab", QKeySequence("Alt+S"), this, [this] { tabs_->setCurrentIndex(kSettingsTab); });
  file->addSeparator();
  file->addAction("E&xit", QKeySequence("Alt+X"), this, &QWidget::close);
  QMenu* help = menuBar()->addMenu("&Help");
  help->addAction("Mosaika Help Contents", this, [this] {
    // The help file beside the program opens at a fixed section.
    QUrl page = QUrl::fromLocalFile(ToQt(HelpFile().string()));
    page.setFragment("topic-8");
    QDesktopServices::openUrl(page);
  });
  help->addAction("&About", this,
                  [this] { QMessageBox::about(this, "About Mosaika", "Mosaika, the map seamer of Cartavo."); });
}

std::filesystem::path MainWindow::HelpFile() const { return session_.programFile.parent_path() / "Mosaika.html"; }

bool MainWindow::CheckHelpFile() {
  const std::filesystem::path help = HelpFile();
  // The path is shown as status while checking and cleared afterwards. The warning is shown only
  // when the file is missing.
  Doing("Checking help file " + help.string() + "...");
  std::error_code ec;
  const bool found = std::filesystem::exists(help, ec);
  Doing("");
  if (!found)
    QMessageBox::warning(this, "Mosaika",
                         "The Mosaika help file could not be found. Help may not be available. This problem might be "
                         "solved by reinstalling Cartavo from the distribution CD.");
  return found;
}

void MainWindow::ShowJob() {
  updating_ = true;
  // button() returns null for an id outside the group, and the group is then left as it is.
  if (auto* b = units_->button(job_.units)) b->setChecked(true);
  if (auto* b = coordinateStyle_->button(job_.coordinateStyle)) b->setChecked(true);
  if (auto* b = sourceScale_->button(job_.sourceScale)) b->setChecked(true);
  fastSeek_->setChecked(job_.fastSeek);
  recollar_->setChecked(job_.recollar);
  utmGrid_->setChecked(job_.utmGrid);
  latLonGrid_->setChecked(job_.latLonGrid);
  addScale_->setChecked(job_.addScale);
  title_->setText(ToQt(job_.title));
  mapFile_->setText(ToQt(job_.mapFile.string()));
  exportFile_->setText(ToQt(job_.exportFile.string()));
  cv3Compression_->setCurrentIndex(job_.cv3Compression);
  compress_->setChecked(job_.compress);
  (job_.toViewer ? toViewer_ : toPicture_)->setChecked(true);
  updating_ = false;
}

void MainWindow::ReadControls() {
  // Skipped while ShowJob is filling controls, since reading half-filled controls would overwrite
  // job_.
  if (updating_) return;
  // checkedId is -1 when nothing is checked, so units and style fall back to 0. The source scale
  // is left unchanged instead.
  job_.units = std::max(units_->checkedId(), 0);
  job_.coordinateStyle = std::max(coordinateStyle_->checkedId(), 0);
  if (sourceScale_->checkedId() >= 0) job_.sourceScale = sourceScale_->checkedId();
  job_.fastSeek = fastSeek_->isChecked();
  job_.recollar = recollar_->isChecked();
  job_.utmGrid = utmGrid_->isChecked();
  job_.latLonGrid = latLonGrid_->isChecked();
  job_.addScale = addScale_->isChecked();
  job_.title = FromQt(title_->text());
  job_.mapFile = FromQt(mapFile_->text());
  job_.exportFile = FromQt(exportFile_->text());
  job_.cv3Compression = cv3Compression_->currentIndex();
  job_.compress = compress_->isChecked();
  job_.toViewer = toViewer_->isChecked();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only the NW, SE and centre edits change the fixed point; width and height leave it. The event
  // is passed on, not consumed.
  if (event->type() == QEvent::FocusIn) {
    if (auto* e = qobject_cast<QLineEdit*>(watched)) {
      statusBar()->showMessage(e->statusTip());
      const int fixed = e == northWest_   ? kFixNorthWest
                        : e == southEast_ ? kFixSouthEast
                        : e == centre_    ? kFixCentre
                                          : -1;
      if (fixed >= 0 && fixed != job_.fixedPoint) {
        job_.fixedPoint = fixed;
        MarkFixedPoint();
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::MarkFixedPoint() {
  // Unhighlighted edits get the window's Base colour. Index i is compared with job_.fixedPoint, so
  // the array order must match the fixed-point values.
  const QColor window = palette().color(QPalette::Base);
  QLineEdit* const edits[] = {northWest_, southEast_, centre_};
  for (int i = 0; i < 3; ++i) {
    QPalette p = edits[i]->palette();
    p.setColor(QPalette::Base, i == job_.fixedPoint ? QColor(255, 255, 0) : window);
    edits[i]->setPalette(p);
  }
  auto* g = static_cast<QGridLayout*>(diagram_->layout());
  g->removeWidget(tick_);
  // Under the edit of the point held: north-west top left, centre in the middle,
  // south-east bottom right.
  const int row = job_.fixedPoint == kFixSouthEast ? 3 : job_.fixedPoint == kFixCentre ? 2 : 1;
  const int column = job_.fixedPoint == kFixSouthEast ? 2 : job_.fixedPoint == kFixCentre ? 1 : 0;
  g->addWidget(tick_, row, column, Qt::AlignLeft | Qt::AlignTop);
}

void MainWindow::ApplyEdit(QLineEdit* e) {
  // Runs only after typing and once maps are loaded. The flag is cleared first, so a second
  // editingFinished for the same text does nothing. Text that fails to parse leaves job_ alone,
  // and ReCalcGUI then rewrites the edit from job_.
  if (!editDirty_ || !loaded_) return;
  editDirty_ = false;
  const std::string text = FromQt(e->text());
  geodesy::ParserState state;
  state.Extent = session_.table.SetExtent();
  std::string comment, cleaned;
  geodesy::LatLon ll;
  const auto unit = static_cast<geodesy::DistanceUnit>(job_.units);
  if (e == northWest_ || e == southEast_) {
    if (geodesy::ParseCoordinate(text, ll, comment, cleaned, state))
      (e == northWest_ ? job_.northWest : job_.southEast) = ll;
  } else if (e == centre_) {
    if (geodesy::ParseCoordinate(text, ll, comment, cleaned, state)) MoveCentre(session_.table, ll, job_);
  } else if (e == width_) {
    // Width and height are read in the job's chosen unit. The current size in metres is passed
    // along with the text.
    SetWidth(session_.table, geodesy::ParseLengthToMetres(text, unit, geometry_.WidthMetres()), job_);
  } else if (e == height_) {
    SetHeight(session_.table, geodesy::ParseLengthToMetres(text, unit, geometry_.HeightMetres()), job_);
  }
  ReCalcGUI();
}

void MainWindow::FromClipboard(int fixedPoint) {
  // The fixed point changes even when the clipboard text does not parse.
  job_.fixedPoint = fixedPoint;
  QLineEdit* edit = fixedPoint == kFixNorthWest ? northWest_ : fixedPoint == kFixSouthEast ? southEast_ : centre_;
  const std::string text = FromQt(QApplication::clipboard()->text());
  geodesy::ParserState state;
  state.Extent = session_.table.SetExtent();
  std::string comment, cleaned;
  geodesy::LatLon ll;
  if (!geodesy::ParseCoordinate(text, ll, comment, cleaned, state)) {
    const char* which = fixedPoint == kFixNorthWest   ? "North West"
                        : fixedPoint == kFixSouthEast ? "South East"
                                                      : "Center";
    Log(std::string("Unable to read ") + which + " coordinate from clipboard '" + text + "'");
    ReCalcGUI();
    return;
  }
  edit->setText(ToQt(text));
  // The text is placed in the edit and marked dirty so that ApplyEdit does not skip it.
  editDirty_ = true;
  ApplyEdit(edit);
}

void MainWindow::ReCalcGUI() {
  // Nothing is recomputed before maps are loaded, when the table is empty, or during a run.
  if (!loaded_ || session_.table.Count() == 0 || running_) return;
  updating_ = true;
  geometry_ = ComputeUTMCorners(session_.table, job_);
  const std::string warning = CornerWarning(geometry_, SourceScaleText(job_.sourceScale));
  warning_->setText(ToQt(warning));
  warning_->setVisible(!warning.empty());
  infoGroup_->setVisible(warning.empty());
  // A corner warning hides the output information and disables Make.
  make_->setEnabled(warning.empty());
  // A negative baseMap means no map lies under the corners, so no zone can be shown.
  baseZone_->setText(geometry_.baseMap < 0
                         ? "Unknown, bad corner!"
                         : "UTM Zone = " + QString::number(session_.table[geometry_.baseMap].UTMZone));
  MarkFixedPoint();
  if (geometry_.baseMap >= 0) {
    height_->setText(ToQt(geodesy::MetresText(job_.units, geometry_.HeightMetres())));
    width_->setText(ToQt(geodesy::MetresText(job_.units, geometry_.WidthMetres())));
    const auto cornerText = [this](const geodesy::LatLon& ll, const geodesy::UtmCoord& u) {
      return job_.coordinateStyle == geodesy::kFormatUTM ? geodesy::FormatUTM(u, true)
                                                         : geodesy::FormatCoordinate(job_.coordinateStyle, ll, true);
    };
    northWest_->setText(ToQt(cornerText(job_.northWest, geometry_.northWest)));
    southEast_->setText(ToQt(cornerText(job_.southEast, geometry_.southEast)));
    const geodesy::UtmCoord c = CentreUTM(geometry_);
    centre_->setText(ToQt(cornerText(geodesy::UTMToLatLon(c, geodesy::kNAD27), c)));
  } else {
    // Without a base map there is no UTM to show. `% 3` folds the UTM style (id 3) onto 0 and
    // keeps the other three styles as they are.
    northWest_->setText(ToQt(geodesy::FormatCoordinate(job_.coordinateStyle % 3, job_.northWest, true)));
    southEast_->setText(ToQt(geodesy::FormatCoordinate(job_.coordinateStyle % 3, job_.southEast, true)));
  }
  mapNameGroup_->setVisible(job_.toViewer);
  exportGroup_->setVisible(!job_.toViewer);
  annotationOptions_->setEnabled(job_.recollar);
  info_->setText(ToQt(OutputInfoText(session_.table, geometry_, job_, collarsInForce_)));
  std::error_code ec;
  // Preview is offered only when the output file exists. The error_code form keeps a bad path from
  // throwing.
  const bool exists = std::filesystem::exists(job_.OutputPath(), ec);
  preview_->setEnabled(exists);
  preview_->setText(exists ? "Preview " + ToQt(job_.OutputPath().filename().string()) : "Preview Current Image");
  updating_ = false;
}

}  // namespace mosaika
