/*
 * Builds the two-page options dialog and ties each control to the option it changes. A click on a
 * radio item or check box writes the choice into the model, the shared options or the map window's
 * parts, then Changed emits optionsChanged and SetAll reads every control back from the options,
 * so sample texts, checks and enabled groups always show the stored state. showEvent refreshes the
 * controls, hideEvent writes the dialog's keys, and reject restores the stored keys before the
 * dialog hides.
 */
#include "viewer/options/optionsdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "maplib/mapcache.h"
#include "maplib/userinterface.h"
#include "viewer/help/help.h"
#include "viewer/mapwindow/mapwindowparts.h"
#include "viewer/qtext.h"

namespace viewer {

namespace {

// The spike box's first four units (Feet, Yards, Meters, Miles) are offered here.
constexpr int kDialogDistanceUnits = 4;

// Checks item `index` of `group`, or none when it has no such item.
void Check(QButtonGroup& group, int index) {
  // Keeps the group's signals quiet while its checks are set from the options, so SetAll does not
  // look like a user choice.
  QSignalBlocker block(&group);
  if (QAbstractButton* b = group.button(index)) {
    b->setChecked(true);
    return;
  }
  // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted to
  // clear them all, e.g. for distance index -1 when the spike box shows Rods.
  group.setExclusive(false);
  for (QAbstractButton* b : group.buttons()) b->setChecked(false);
  group.setExclusive(true);
}

// The box that holds a group of radio items.
QGroupBox* BoxOf(const QButtonGroup* group) { return static_cast<QGroupBox*>(group->parent()); }

// Items without a text keep theirs; texts beyond the buttons are ignored.
void SetTexts(QButtonGroup& group, const auto& texts) {
  for (size_t i = 0; i < texts.size(); ++i)
    if (QAbstractButton* b = group.button(static_cast<int>(i))) b->setText(ToQt(texts[i]));
}

}  // namespace

// model_ reads the dialog's keys from the configuration before any page is built, so SetAll later
// shows the stored values.
OptionsDialog::OptionsDialog(MapWindowParts& parts, maplib::IniFile& ini, maplib::UserInterface& ui, QWidget* parent)
    : QDialog(parent), parts_(parts), ui_(ui), model_(parts.options, ini) {
  setObjectName("Options");
  setWindowTitle("Coordinate and System Options");
  auto* pages = new QTabWidget(this);
  pages->addTab(CoordinatePage(), "&Coordinates");
  pages->addTab(MorePage(), "&More");

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The Help button does nothing until OnHelp is set.
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
    if (OnHelp) OnHelp(kOptionsHelpTopic);
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons);
  // The dialog takes its layout's size and follows it when the sample texts change length.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Button ids are the item indices, which Check and SetTexts rely on. A click runs `chosen` first,
// then Changed.
QButtonGroup* OptionsDialog::RadioGroup(const char* name, const QString& title, const QStringList& items,
                                        const std::function<void(int)>& chosen) {
  auto* group = new QGroupBox(title);
  group->setObjectName(name);
  auto* column = new QVBoxLayout(group);
  // Parented to the box, which is how BoxOf finds the box again.
  auto* buttons = new QButtonGroup(group);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], group);
    buttons->addButton(b, i);
    column->addWidget(b);
  }
  column->addStretch(1);
  // idClicked comes only from user clicks, not from setChecked in SetAll.
  connect(buttons, &QButtonGroup::idClicked, this, [this, chosen](int i) {
    chosen(i);
    Changed();
  });
  return buttons;
}

QWidget* OptionsDialog::CoordinatePage() {
  auto* page = new QWidget;
  maplib::ViewerOptions& o = parts_.options;
  QStringList styleNames;
  // Item i is style code i, the same index the panels report in SetAll.
  for (int i = 0; i < geodesy::kCoordinateFormatCount; ++i) styleNames << ToQt(geodesy::CoorFormatName(i));
  styles_ = RadioGroup("rgDefCoor", "Default Coordinate Display Method", styleNames,
                       [this](int i) { parts_.panels.SelectCoordinateStyle(i); });
  hemisphere_ =
      RadioGroup("rgNSEW", "Use 'N S E W' or '+ -'", {"NSEW: ", "+/-:"}, [this](int i) { model_.ChooseHemisphere(i); });
  letterPlace_ = RadioGroup("rgNSEWBefore", "NSEW Before or After Coordinate", {"Before: ", "After:"},
                            [this](int i) { model_.ChooseLetterPlace(i); });
  order_ = RadioGroup("rgCoorOrder", "Lat && Lon Order", {"North-South First", "East-West First"},
                      [this](int i) { model_.ChooseOrder(i); });
  // The distance unit belongs to the spike box; only its first four units appear here.
  distance_ = RadioGroup("rgDist", "Distance Units", {"Feet", "Yards", "Meters", "Miles"},
                         [this](int i) { parts_.spike.SelectDistanceUnit(i); });
  // Item index stored as AreaUnit; item 0 is "Disabled".
  area_ = RadioGroup("rgAreaUnits", "Area Tracing Units",
                     {"Disabled", ToQt("Feet\xB2"), "Acres", ToQt("Miles\xB2"), ToQt("Meters\xB2"), "Hectares"},
                     [&o](int i) { o.AreaUnit = i; });

  auto* cacheBox = new QGroupBox("Map Cache Size");
  auto* cacheColumn = new QVBoxLayout(cacheBox);
  cacheSize_ = new QComboBox(cacheBox);
  cacheSize_->setObjectName("cbCacheSize");
  for (int i = 0; i < maplib::kCacheSizeCodeCount; ++i) cacheSize_->addItem(ToQt(maplib::CacheSizeText(i)));
  // activated fires on a user choice only; unlike the radio groups this does not call Changed.
  connect(cacheSize_, &QComboBox::activated, this, [&o](int i) { o.CacheSizeCode = i; });
  auto* empty = new QPushButton("&Empty Map Cache", cacheBox);
  empty->setObjectName("EmptyCache");
  // Not an auto-default button, so Enter in the spike edit does not empty the cache.
  empty->setAutoDefault(false);
  connect(empty, &QPushButton::clicked, this, &OptionsDialog::EmptyMapCache);
  cacheColumn->addWidget(cacheSize_);
  cacheColumn->addWidget(empty);
  cacheColumn->addStretch(1);

  auto* spikeBox = new QGroupBox("{Measurement Spike} Base Location");
  auto* spikeRow = new QHBoxLayout(spikeBox);
  spike_ = new QLineEdit(spikeBox);
  spike_->setObjectName("MSpike");
  spike_->setMinimumWidth(320);
  spikeRow->addWidget(new QLabel("Measurement Spike Location", spikeBox));
  spikeRow->addWidget(spike_, 1);
  // Fires on Enter or when the edit loses focus.
  connect(spike_, &QLineEdit::editingFinished, this, &OptionsDialog::SpikeEdited);

  // The style list at the left, the flag groups beside it, the units and the cache
  // below, the spike across the foot.
  auto* grid = new QGridLayout(page);
  // The style list spans the three flag-group rows at the left; each flag group spans two columns.
  grid->addWidget(BoxOf(styles_), 0, 0, 3, 1);
  grid->addWidget(BoxOf(hemisphere_), 0, 1, 1, 2);
  grid->addWidget(BoxOf(letterPlace_), 1, 1, 1, 2);
  grid->addWidget(BoxOf(order_), 2, 1, 1, 2);
  grid->addWidget(BoxOf(distance_), 3, 0);
  grid->addWidget(BoxOf(area_), 3, 1);
  grid->addWidget(cacheBox, 3, 2);
  grid->addWidget(spikeBox, 4, 0, 1, 3);
  return page;
}

// The member pointer is kept in flags_ so SetAll can set every box from the options without naming
// each.
QCheckBox* OptionsDialog::OptionBox(const char* name, const QString& text, bool maplib::ViewerOptions::*flag) {
  auto* box = new QCheckBox(text);
  box->setObjectName(name);
  connect(box, &QCheckBox::clicked, this, [this, flag](bool on) {
    parts_.options.*flag = on;
    Changed();
  });
  flags_.emplace_back(box, flag);
  return box;
}

QWidget* OptionsDialog::MorePage() {
  auto* page = new QWidget;
  maplib::ViewerOptions& o = parts_.options;

  auto* elevation = new QGroupBox("Elevation");
  auto* elevationColumn = new QVBoxLayout(elevation);
  elevationColumn->addWidget(
      OptionBox("DisplayNED", "Show the &elevation under the cursor", &maplib::ViewerOptions::ShowElevationBox));
  elevationUnit_ = RadioGroup("ElevUnits", "Elevation Units", {"Feet", "Meters"}, [&o](int i) { o.ElevationUnit = i; });
  elevationColumn->addWidget(BoxOf(elevationUnit_));

  auto* maps = new QGroupBox("Maps and Annotations");
  auto* mapsColumn = new QVBoxLayout(maps);
  mapsColumn->addWidget(
      OptionBox("CornerTicks", "Mark the &corner ticks of every map loaded", &maplib::ViewerOptions::CornerTicks));
  mapsColumn->addWidget(
      OptionBox("AnnotateCollars", "Draw annotations on the map co&llars", &maplib::ViewerOptions::AnnotateCollars));
  mapsColumn->addWidget(OptionBox("AnnAllPositions", "&Write every label position in annotation files",
                                  &maplib::ViewerOptions::AnnAllPositions));
  mapsColumn->addStretch(1);

  auto* column = new QVBoxLayout(page);
  column->addWidget(elevation);
  column->addWidget(maps);
  column->addStretch(1);
  return page;
}

// Reads every control back from the options and the map window; called on show, after each change
// and after a spike edit.
void OptionsDialog::SetAll() {
  const maplib::ViewerOptions& o = parts_.options;
  Check(*styles_, parts_.panels.CoordinateStyle());
  Check(*hemisphere_, o.HemisphereLetters ? 0 : 1);
  Check(*letterPlace_, o.LetterAfterNumber ? 1 : 0);
  Check(*order_, o.LatFirst ? 0 : 1);
  Check(*area_, o.AreaUnit);
  const int unit = parts_.spike.UnitIndex();
  // Rods, Chains and Links have no item here, so -1 leaves the group with nothing checked.
  Check(*distance_, unit < kDialogDistanceUnits ? unit : -1);
  Check(*elevationUnit_, o.ElevationUnit);
  {
    QSignalBlocker block(cacheSize_);
    // A cache code outside the list shows item 1.
    cacheSize_->setCurrentIndex(o.CacheSizeCode >= 0 && o.CacheSizeCode < maplib::kCacheSizeCodeCount ? o.CacheSizeCode
                                                                                                      : 1);
  }
  for (const auto& [box, flag] : flags_) box->setChecked(o.*flag);

  // The samples write the cursor's current position each way the flag items would.
  const OptionSamples samples = model_.Samples(parts_.panels.CursorPosition());
  SetTexts(*hemisphere_, samples.hemisphere);
  SetTexts(*letterPlace_, samples.letterPlace);
  SetTexts(*order_, samples.order);
  SetTexts(*styles_, samples.styles);
  const OptionGroupsEnabled enabled = model_.Enabled();
  BoxOf(hemisphere_)->setEnabled(enabled.hemisphere);
  BoxOf(letterPlace_)->setEnabled(enabled.letterPlace);
  BoxOf(order_)->setEnabled(enabled.order);

  // Remembered so SpikeEdited can tell an untouched edit from a new entry.
  spikeShown_ = model_.SpikeText(parts_.session.MeasurementSpike);
  spike_->setText(ToQt(spikeShown_));
}

// The map window follows the change first, then the dialog shows the result.
void OptionsDialog::Changed() {
  emit optionsChanged();
  SetAll();
}

void OptionsDialog::SpikeEdited() {
  const std::string text = FromQt(spike_->text());
  // Reparsing the shown text would move the spike to its rounded position.
  if (text == spikeShown_) return;  // unchanged: the spike stays where it is, unrounded
  // Text that does not parse changes nothing; SetAll then puts the spike's text back.
  if (auto ll = OptionsModel::ParseSpike(text, parts_.session.Parser)) parts_.spike.SetMeasurementSpike(*ll);
  SetAll();
}

void OptionsDialog::EmptyMapCache() { maplib::EmptyCache(parts_.session.Config.CacheDir, ui_); }

// Restores the stored keys and tells the window, which redraws with them; hiding then writes those
// same keys back through hideEvent.
void OptionsDialog::reject() {
  model_.Cancel();
  emit optionsChanged();
  QDialog::reject();
}

// Controls are refreshed before the dialog appears, since options may have changed through menus
// meanwhile.
void OptionsDialog::showEvent(QShowEvent* e) {
  SetAll();
  QDialog::showEvent(e);
}

// Every hide, by OK, Cancel or closing, writes the dialog's keys.
void OptionsDialog::hideEvent(QHideEvent* e) {
  model_.Hidden();
  QDialog::hideEvent(e);
}

// Accepting the event without QDialog's own handling hides the dialog without calling reject, so
// the choices stay as OK leaves them.
void OptionsDialog::closeEvent(QCloseEvent* e) { e->accept(); }

}  // namespace viewer
