// The map window's toolbars and menus: every command with its key, the later ones
// present and disabled until their parts arrive.
#include "viewer/mapwindow/mapwindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QPainter>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <QFrame>

#include <fstream>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QLineEdit>

#include "common/text1252.h"
#include "geodesy/coordformat.h"
#include "geodesy/utm.h"
#include "maplib/compressor.h"
#include "maplib/elevation.h"
#include "maplib/inifile.h"
#include "maplib/mapsettable.h"
#include "viewer/finddisk/datadisksearch.h"
#include "viewer/finddisk/extractingwindow.h"
#include "viewer/finddisk/finddiskdialog.h"
#include "viewer/log/logwindow.h"
#include "viewer/mapinfo/factory.h"
#include "viewer/mapinfo/mapinfostore.h"
#include "viewer/mapinfo/mapinfowindow.h"
#include "viewer/mapinfo/mapinfoeditor.h"
#include "viewer/mapwindow/scaledialog.h"
#include "viewer/mapwindow/mapcoords.h"
#include "viewer/mapwindow/readout.h"
#include "viewer/mapwindow/panels.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {

// Every toolbar button is made checkable because each one sits in a button group or, for the
// annotations button, reports a down/up state; auto-raise draws it flat until hovered.
QToolButton* ToolButton(const QString& text, const QString& hint, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(true);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

// Builds two fixed toolbars: "Map" holds the zoom combo, the four scale buttons, the four mouse
// tools and the annotations button, and "Position" holds the coordinate readout, the spike box and
// the elevation label. BuildMenus reads bombsightButton_, handButton_, zoomButton_ and
// pencilButton_, so this must run first. The tool lambdas and BuildSpikeBox use view_, so the view
// must already exist.
void MapWindow::BuildToolbar() {
  auto* bar = addToolBar("Map");
  bar->setMovable(false);
  zoomCombo_ = new QComboBox(bar);
  zoomCombo_->setObjectName("ZoomCombo");
  // The combo is editable so a zoom can be typed. NoInsert keeps typed text out of the list, and
  // the starting text "Zoom 100 %" is not one of the items. The items are not spaced alike ("200%"
  // against "150 %"), so ApplyZoomText receives either form.
  zoomCombo_->setEditable(true);
  zoomCombo_->addItems({"200%", "150 %", "125 %", "100 %", "75 %", "50 %", "25 %", "Fit On Page", "Page Width",
                        "Page Height"});
  zoomCombo_->setEditText("Zoom 100 %");
  zoomCombo_->setInsertPolicy(QComboBox::NoInsert);
  connect(zoomCombo_, &QComboBox::textActivated, this, &MapWindow::ApplyZoomText);
  bar->addWidget(zoomCombo_);

  // In the exclusive group only one scale button can be down at a time. Each button's id is its
  // map type, so a type is found from its button and the reverse.
  scaleGroup_ = new QButtonGroup(this);
  scaleGroup_->setExclusive(true);
  scale250kButton_ = ToolButton("250K", QString::fromUtf8("View 250K (1\u00B0x2\u00B0) Maps"), bar);
  scale100kButton_ = ToolButton("100K", QString::fromUtf8("View 100K (1\u00B0x1\u00B0) Maps"), bar);
  scale63kButton_ = ToolButton("63K", "View 63K (Alaska) Maps", bar);
  scale24kButton_ = ToolButton("24K", QString::fromUtf8("View 24/25K (7\u00BDx7\u00BD Minute) Maps"), bar);
  // Pairs each button with its map type. The loop names each button, gives it its type as group
  // id, and keeps the QAction from addWidget in scaleActions_. That action, not the button, is
  // what shows or hides a widget placed in a QToolBar.
  const std::pair<QToolButton*, int> scales[] = {
      {scale250kButton_, maplib::kMap250K}, {scale100kButton_, maplib::kMap100K}, {scale63kButton_, maplib::kMap63K}, {scale24kButton_, maplib::kMap24K}};
  for (auto [button, type] : scales) {
    // Any type other than 250K, 100K or 63K is named "mt24". The table above holds only these four
    // types.
    button->setObjectName(type == maplib::kMap250K ? "mt250" : type == maplib::kMap100K ? "mt100" : type == maplib::kMap63K ? "mt63" : "mt24");
    scaleGroup_->addButton(button, type);
    scaleActions_[type] = bar->addWidget(button);
    // The binding is copied into an init-capture because a C++17 lambda cannot capture a
    // structured binding directly.
    connect(button, &QToolButton::clicked, this, [this, type = type] { MapTypeClick(type); });
  }
  bar->addSeparator();
  // QButtonGroup is exclusive by default, so checking one tool unchecks the one before it. Each
  // switch fires toggled twice, once off and once on. The lambda reads the buttons' current
  // checked states rather than its argument, so the final cursor and zoom mode are right whichever
  // signal comes last.
  auto* tools = new QButtonGroup(this);
  tools->setObjectName("ToolButtons");
  bombsightButton_ = ToolButton("B", "Select the bombsight tool. B selects.", bar);
  handButton_ = ToolButton("M", "Select the drag hand tool. D selects.", bar);
  zoomButton_ = ToolButton("Z", "Select the Zoom In tool. Z selects.", bar);
  pencilButton_ = ToolButton("P", "Select the Pencil Draw tool. P selects.", bar);
  for (QToolButton* b : {bombsightButton_, handButton_, zoomButton_, pencilButton_}) {
    tools->addButton(b);
    bar->addWidget(b);
    connect(b, &QToolButton::toggled, this, [this] {
      // savedTool_ changes only while hadModifiers_ is false, so a tool pressed while modifiers
      // are in effect does not replace the remembered one.
      if (!hadModifiers_) savedTool_ = PressedTool();
      view_->SetZoomTool(zoomButton_->isChecked());
      // The hand tool gets an open hand, the zoom tool a pointing hand, and the bombsight and
      // pencil a cross.
      view_->viewport()->setCursor(handButton_->isChecked()   ? Qt::OpenHandCursor
                                   : zoomButton_->isChecked() ? Qt::PointingHandCursor
                                                          : Qt::CrossCursor);
    });
  }
  bar->addSeparator();
  hideAnnotationsButton_ = ToolButton("A", "Display/Hide waypoints on map", bar);
  hideAnnotationsButton_->setObjectName("HideWP");
  bar->addWidget(hideAnnotationsButton_);  // down: annotations hidden
  // The sense is inverted: button down (toggled true) means SetAnnotationsShown(false).
  connect(hideAnnotationsButton_, &QToolButton::toggled, this, [this](bool down) { SetAnnotationsShown(!down); });
  // The tool is pressed after the toggled handlers are connected, so the view's zoom mode and
  // cursor are set for the starting tool. savedTool_ is then set directly, because the handler
  // skips it while hadModifiers_ is set.
  PressTool(options_.Tool);
  savedTool_ = PressedTool();

  auto* row = addToolBar("Position");
  row->setMovable(false);
  auto* positions = new PositionBox(row);
  // Just before the list drops down, eight items are rewritten as "(format name): " plus
  // StyleText(i), so the open list shows the cursor position in each format. Only the chosen item
  // keeps ReadoutText.
  positions->beforePopup = [this] {
    for (int i = 0; i < 8; ++i)
      positionReadout_->setItemText(i, QString("(%1): ").arg(geodesy::CoorFormatName(i).c_str()) + StyleText(i));
  };
  positionReadout_ = positions;
  positionReadout_->setObjectName("CurCoordinates");
  for (int i = 0; i < geodesy::kCoordinateFormatCount; ++i) positionReadout_->addItem(ToQt(geodesy::CoorFormatName(i)));
  // The saved format is forced into 0..7; for example, a stored 12 becomes 7 and -1 becomes 0.
  positionReadout_->setCurrentIndex(std::clamp(options_.DefCoorType, 0, 7));
  positionReadout_->setMinimumWidth(330);
  // Picking a format stores it in options_.DefCoorType and at once replaces that item's label with
  // the live readout.
  connect(positionReadout_, &QComboBox::currentIndexChanged, this, [this](int i) {
    options_.DefCoorType = i;
    positionReadout_->setItemText(i, ReadoutText());
  });
  row->addWidget(positionReadout_);
  // The spike distance box goes between the coordinate readout and the elevation label on the same
  // row.
  BuildSpikeBox(row);
  elevationBox_ = new QLabel(row);
  elevationBox_->setObjectName("cbElev");
  elevationBox_->setMinimumWidth(110);
  elevationBox_->setFrameShape(QFrame::StyledPanel);
  // addWidget returns the QAction that controls the label's visibility, so elevation shows only
  // when options_.DisplayNED is set.
  row->addWidget(elevationBox_)->setVisible(options_.DisplayNED);
}

// Fills the menu bar with File, Edit, View, Search, Tools and Help, plus shortcut-only actions on
// the window. It uses local helpers for disabled placeholders, wired commands, hidden keys and
// checkable toggles. It uses the toolbar buttons, so BuildToolbar must run before it.
void MapWindow::BuildMenus() {
  // A command that comes with later work: present, with its key, and disabled.
  auto later = [](QMenu* menu, const char* text, const char* key = "") {
    // An empty key string means no shortcut. A disabled action does not trigger, so its key shows
    // in the menu but does nothing.
    QAction* a = menu->addAction(text);
    if (*key) a->setShortcut(QKeySequence(key));
    a->setEnabled(false);
    return a;
  };
  // The slot can be a member-function pointer or a lambda. An empty key sequence leaves the
  // shortcut unset. The action is returned so the caller can add a tooltip or keep it.
  auto command = [this](QMenu* menu, const char* text, const QKeySequence& key, auto&& slot) {
    QAction* a = menu->addAction(text);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };

  // Keeps the Edit menu so BuildMeasureMenus can add the spike and traced-distance entries after
  // its final separator.
  QMenu* measureEdit = nullptr;
  QMenu* file = menuBar()->addMenu("&File");
  command(file, "&Open Map Set...", QKeySequence(), [this] {
    // openMapSet is a callback on the window. It is tested before the call, so the entry does
    // nothing while it is unset.
    if (openMapSet) openMapSet();
  });
  command(file, "Open &Mosaika Map...", QKeySequence("Ctrl+B"), [this] {
    const QString path = QFileDialog::getOpenFileName(this, "Open Mosaika Map",
                                                      QString::fromStdString(state_.Config.MosaikaDir.string()),
                                                      "Cartavo Map Files (*.cv* *.CV*);;All Files (*)");
    // The dialog starts in MosaikaDir. Cancelling returns an empty path, which is ignored.
    if (!path.isEmpty()) LoadMosaika(path.toStdString());
  });
  file->addSeparator();
  command(file, "N&ew Annotation File", QKeySequence("Ctrl+N"), &MapWindow::NewAnnotationFile);
  command(file, "&Open Annotation File...", QKeySequence("Ctrl+O"), &MapWindow::OpenAnnotationsDialog);
  command(file, "&Save Annotations", QKeySequence("Ctrl+S"), [this] { SaveAnnotations(); });
  command(file, "Save Annotations &As...", QKeySequence("Ctrl+A"), [this] { SaveAnnotationsAs(); });
  command(file, "E&xport Annotations...", QKeySequence(), &MapWindow::ExportAnnotationsDialog);
  file->addSeparator();
  later(file, "&Export Map to GIS/CAD...");
  later(file, "E&xport Map to Clipboard, File or GIS", "Ctrl+C");
  later(file, "&Setup Printer, Map Scale...", "Ctrl+R");
  later(file, "Print &Viewed Map", "Ctrl+P");
  later(file, "&Print Entire Map");
  later(file, "&Print Preview");
  file->addSeparator();
  // QWidget::close sends a close event, so quitting from the menu goes through the same close
  // handling as the title-bar button.
  command(file, "E&xit", QKeySequence("Alt+F4"), &QWidget::close);

  QMenu* edit = menuBar()->addMenu("&Edit");
  command(edit, "&Copy Cursor Position to Clipboard", QKeySequence("Ctrl+X"), &MapWindow::CopyCursorPosition);
  // Kept but both hidden and disabled.
  later(edit, "Copy &PLS position to Clipboard", "Ctrl+Z")->setVisible(false);
  // Keys without a menu entry: actions of the window itself.
  auto hidden = [this](const char* text, const QKeySequence& key, auto&& slot) {
    QAction* a = new QAction(text, this);
    a->setShortcut(key);
    addAction(a);
    connect(a, &QAction::triggered, this, slot);
  };
  // Both copy fields of state_.CurrentMap, converted with ToQt, to the system clipboard.
  hidden("Copy Map&name to Clipboard", QKeySequence("Ctrl+Shift+X"),
         [this] { QGuiApplication::clipboard()->setText(ToQt(state_.CurrentMap.MapName)); });
  hidden("Copy Map Filename to Clipboard", QKeySequence("Ctrl+Shift+Z"),
         [this] { QGuiApplication::clipboard()->setText(ToQt(state_.CurrentMap.Filename)); });
  // F3 and F4 cycle the readout's coordinate style and the spike box's distance unit.
  hidden("Next Coordinate Style", QKeySequence(Qt::Key_F3), [this] { NextCoordinateStyle(); });
  hidden("Next Distance Unit", QKeySequence(Qt::Key_F4), [this] { NextDistanceUnit(); });
  // The same reset is also in the View menu under Alt+F1.
  hidden("Reset All Window Sizes", QKeySequence("Ctrl+W"), [this] { ResetAllWindowSizes(); });
  edit->addSeparator();
  later(edit, "Add Current Location to &Waypoint List...", "F2");
  later(edit, "&Edit Nearest Waypoint", "Shift+F2");
  later(edit, "&Quick Add Current Location to Waypoints", "F7");
  later(edit, "Ed&it Annotation Source...", "F8");
  edit->addSeparator();
  measureEdit = edit;

  QMenu* viewMenu = menuBar()->addMenu("&View");
  // The percent is passed with every mode. The Page and Width rows carry 100.
  struct Zoom {
    const char* text;
    const char* key;
    ViewGeometry::Fit mode;
    double percent;
  } zooms[] = {{"&Fit On Page", "Alt+0", ViewGeometry::Fit::Page, 100},
               {"Page Wi&dth", "", ViewGeometry::Fit::Width, 100},
               {"&400 %", "Alt+4", ViewGeometry::Fit::Percent, 400},
               {"&200 %", "Alt+2", ViewGeometry::Fit::Percent, 200},
               {"150 %", "", ViewGeometry::Fit::Percent, 150},
               {"&100 %  (Home)", "Alt+1", ViewGeometry::Fit::Percent, 100},
               {"&75 %", "Alt+7", ViewGeometry::Fit::Percent, 75},
               {"&50 %", "Alt+5", ViewGeometry::Fit::Percent, 50},
               {"25 %", "", ViewGeometry::Fit::Percent, 25}};
  for (const Zoom& z : zooms)
    command(viewMenu, z.text, QKeySequence(z.key), [this, z] {
      FitMap(z.mode, z.percent);
      SaveMapCenter();
    });
  viewMenu->addSeparator();
  // F9 steps to the next map scale; the action is kept in scaleMenuAction_.
  scaleMenuAction_ = command(viewMenu, "Change &Map Scales", QKeySequence(Qt::Key_F9), &MapWindow::NextMapTypeClick);
  QAction* grid = viewMenu->addAction("Display UTM 1K/10K &Grid");
  grid->setShortcut(QKeySequence("Alt+G"));
  grid->setCheckable(true);
  grid->setChecked(options_.Grid1K);
  // Only the option changes and the viewport repaints; the grid is drawn from options_.Grid1K on
  // the next paint.
  connect(grid, &QAction::toggled, this, [this](bool on) {
    options_.Grid1K = on;
    view_->viewport()->update();
  });
  QAction* hq = viewMenu->addAction("High &Quality Display");
  hq->setShortcut(QKeySequence("Alt+Q"));
  hq->setCheckable(true);
  hq->setChecked(options_.HighQualityDisp);
  // The check starts from options_.HighQualityDisp; each toggle passes the new state to the view's
  // smoothing.
  connect(hq, &QAction::toggled, this, [this](bool on) { view_->SetSmoothing(on); });
  QAction* smooth = viewMenu->addAction("Smooth Elevation Grid");
  smooth->setCheckable(true);
  smooth->setChecked(options_.ElevSmoothing);
  // Shown only when elevation display is on, matching the elevation label; toggling redraws the
  // elevation readout.
  smooth->setVisible(options_.DisplayNED);
  connect(smooth, &QAction::toggled, this, [this](bool on) {
    options_.ElevSmoothing = on;
    ShowElevation();
  });
  later(viewMenu, "Display Township Range Section", "Alt+T")->setVisible(false);
  command(viewMenu, "&Refresh Display", QKeySequence("Alt+R"), [this] { view_->viewport()->update(); });
  viewMenu->addSeparator();
  // The key string goes straight into QKeySequence, so an empty string gives no shortcut. The slot
  // receives the new checked state.
  auto check = [this](QMenu* menu, const char* text, const char* key, bool on, auto&& slot) {
    QAction* a = menu->addAction(text);
    a->setShortcut(QKeySequence(key));
    a->setCheckable(true);
    a->setChecked(on);
    connect(a, &QAction::toggled, this, slot);
    return a;
  };
  // Menu checked means shown, while the toolbar "A" button down means hidden; both end in
  // SetAnnotationsShown.
  displayAnnotationsAction_ =
      check(viewMenu, "Display Map &Annotations", "Ctrl+Alt+A", showAnnotations_, [this](bool on) { SetAnnotationsShown(on); });
  QAction* autoAnn = check(viewMenu, "Display A&uto Annotations", "Ctrl+Alt+U", options_.DispAutoHWP, [this](bool on) {
    options_.DispAutoHWP = on;
    // Read the set again with or without the map's automatic file (changes saved first).
    const bool saved = AutoSaveAnnotations("before the automatic annotations change");
    // The result of the auto-save and the current map's file name go to AnnotationsAfterMapChange,
    // which reloads the set.
    AnnotationsAfterMapChange(saved, state_.CurrentMap.Filename);
    view_->viewport()->update();
  });
  // Hidden (and off) when the automatic-annotation folder holds no annotation file.
  bool anyAuto = false;
  // The error_code overload keeps a missing or unreadable AutoHWPDir from throwing; the loop then
  // sees no entries and anyAuto stays false.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(state_.Config.AutoHWPDir, ec)) {
    std::string ext = e.path().extension().string();
    // The extension is lowercased, so "X.HWP" matches as well as "x.hwp".
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".hwp") {
      anyAuto = true;
      break;
    }
  }
  if (!anyAuto) {
    // Blocking signals keeps the toggled handler, which saves and rereads annotations, from
    // running for this setup change. The option is cleared by hand instead.
    QSignalBlocker block(autoAnn);
    autoAnn->setChecked(false);
    autoAnn->setVisible(false);
    options_.DispAutoHWP = false;
  }
  // The three waypoint label options change only what is painted, so each toggle just stores the
  // flag and repaints.
  check(viewMenu, "Waypoint &Name", "Alt+N", options_.DispWPName, [this](bool on) {
    options_.DispWPName = on;
    view_->viewport()->update();
  });
  check(viewMenu, "Waypoint &Description", "Alt+D", options_.DispWPDesc, [this](bool on) {
    options_.DispWPDesc = on;
    view_->viewport()->update();
  });
  check(viewMenu, "Waypoint No&tes", "Alt+T", options_.DispWPNote, [this](bool on) {
    options_.DispWPNote = on;
    view_->viewport()->update();
  });
  command(viewMenu, "&Clear System Annotations", QKeySequence("Alt+C"), &MapWindow::ClearSystemAnnotations);
  viewMenu->addSeparator();
  command(viewMenu, "Reset All &Window Sizes", QKeySequence("Alt+F1"), &MapWindow::ResetAllWindowSizes);

  QMenu* search = menuBar()->addMenu("&Search");
  later(search, "Search by &Place or Feature Name...", "Alt+P");
  later(search, "Search by Location or &Map Name...", "Alt+M");
  later(search, "Search by Coordinate &Location...", "Alt+L");
  later(search, "Search &Waypoint List...", "Alt+W");
  command(search, "Jump to {Measurement Spi&ke}", QKeySequence("Alt+K"), [this] { JumpToMeasurementSpike(); })
      ->setToolTip("Center {Measurement Spike} on screen.");

  QMenu* tools = menuBar()->addMenu("&Tools");
  // Each key checks the matching toolbar button. The exclusive group then releases the others, and
  // the button's toggled handler sets the cursor. The button is the connection context, so the
  // link goes with it.
  for (auto [text, key, button] : {std::tuple{"&Bombsight Tool", Qt::Key_B, bombsightButton_},
                                   std::tuple{"&Drag Hand Tool", Qt::Key_D, handButton_},
                                   std::tuple{"&Zoom In Tool", Qt::Key_Z, zoomButton_},
                                   std::tuple{"&Pencil Tool", Qt::Key_P, pencilButton_}}) {
    QAction* a = tools->addAction(text);
    a->setShortcut(QKeySequence(key));
    connect(a, &QAction::triggered, button, [b = button] { b->setChecked(true); });
  }
  // Adds the spike and traced-distance entries to Edit, and the pen colour and width entries to
  // Tools, between the tool entries and the next separator.
  BuildMeasureMenus(measureEdit, tools);
  tools->addSeparator();
  later(tools, "Coordinate, S&ystem Options...", "Alt+Y");
  later(tools, "&GPS Tool", "Ctrl+Shift+G");
  later(tools, "&Mosaika", "Ctrl+Shift+B");
  tools->addSeparator();
  factoryMenu_ = tools->addMenu("Factory");
  // The indices 0 to 3 passed to RunFactoryCommand follow the menu order.
  command(factoryMenu_, "View MIEditor", QKeySequence(), [this] { RunFactoryCommand(0); });
  command(factoryMenu_, "Fix UTM Map Corners", QKeySequence(Qt::Key_F11), [this] { RunFactoryCommand(1); });
  command(factoryMenu_, "Move LR Corner (FACTORY)", QKeySequence("Alt+F12"), [this] { RunFactoryCommand(2); });
  command(factoryMenu_, "Reproject NAD83 to NAD27", QKeySequence(Qt::Key_F12), [this] { RunFactoryCommand(3); });
  later(factoryMenu_, "Special Export");
  later(factoryMenu_, "Add Color");
  // The whole Factory submenu shows only when Config.MasterOfUniverse is set.
  factoryMenu_->menuAction()->setVisible(state_.Config.MasterOfUniverse);

  QMenu* help = menuBar()->addMenu("&Help");
  command(help, "&Help on Cartavo", QKeySequence(), [this] {
    // The help file path is opened as a local file URL by the desktop's default handler.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(state_.Config.HelpFile.string())));
  });
  command(help, "Detailed Map &Information...", QKeySequence(), [this] {
    ShowDetailedMapInformation(this, state_.CurrentMapIndex, state_.CurrentMap, table_);
  });
  command(help, "System Information &Logger...", QKeySequence(), [this] {
    // raise brings the log window to the front when it is already open behind others.
    logger_.show();
    logger_.raise();
  });
  later(help, "&About Cartavo");
}

// Returns the toolbar button for one of the four map types, or nullptr for any other value, which
// callers must handle.
QToolButton* MapWindow::ScaleButton(int type) const {
  switch (type) {
    case maplib::kMap250K: return scale250kButton_;
    case maplib::kMap100K: return scale100kButton_;
    case maplib::kMap63K: return scale63kButton_;
    case maplib::kMap24K: return scale24kButton_;
    default: return nullptr;
  }
}

}  // namespace viewer
