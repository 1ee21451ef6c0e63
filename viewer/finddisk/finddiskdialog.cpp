/*
 * The chooser the disc-search loop asks. Choose reads the volume list, preselects the volume
 * holding the data folder, shows the message and runs the dialog modally until the user cancels or
 * presses OK with a volume picked. SetVolumes keeps volumes_ in the same order as the list rows,
 * and SelectedVolume relies on this to map the current row back to a volume.
 */
#include "viewer/finddisk/finddiskdialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "viewer/qtext.h"

namespace viewer {

namespace fs = std::filesystem;

namespace {

// Messages are written with "\r\n"; a label breaks lines at "\n" alone.
QString DisplayText(const std::string& text) {
  QString s = ToQt(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

// Whether `dir` lies on the volume mounted at `mount` (component-wise, so "/media/cd"
// does not hold "/media/cdrom").
bool IsUnder(const fs::path& dir, const fs::path& mount) {
  // Both paths are normalised lexically only, with no links resolved; each mount component must
  // equal the next component of dir, e.g. /media/cdrom0/MAPDATA is under /media/cdrom0.
  const fs::path d = dir.lexically_normal(), m = mount.lexically_normal();
  auto di = d.begin();
  for (auto mi = m.begin(); mi != m.end(); ++mi) {
    if (mi->empty()) continue;  // trailing separator
    if (di == d.end() || *di != *mi) return false;
    ++di;
  }
  // An empty mount path matches every dir.
  return true;
}

size_t Depth(const fs::path& p) {
  // Counts the non-empty normalised components: "/" counts 1 and "/media/cdrom0" counts 3;
  // SetVolumes uses it to prefer the innermost mount.
  size_t n = 0;
  for (const auto& part : p.lexically_normal())
    if (!part.empty()) ++n;
  return n;
}

}  // namespace

std::string VolumeListText(const maplib::Volume& volume) {
  return volume.MountPoint.string() + "  [" + volume.Label + "]";
}

FindDiskDialog::FindDiskDialog(QWidget* parent, VolumeSource volumes) : QDialog(parent), source_(std::move(volumes)) {
  setWindowTitle(QStringLiteral("Map File Not Found"));
  label_ = new QLabel(this);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  label_->setMinimumSize(360, 110);

  auto* group = new QGroupBox(QStringLiteral("Drive Containing the Cartavo Data Disk:"), this);
  list_ = new QListWidget(group);
  list_->setToolTip(QStringLiteral("Select the drive where the requested map disk may be found"));
  list_->setMinimumHeight(80);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(list_);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setToolTip(QStringLiteral("Press when the requested data disk is available"));
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setToolTip(QStringLiteral("Press to abort looking for the requested disk"));
  cancel_->setAutoDefault(false);
  help_ = new QPushButton(QStringLiteral("Help"), this);
  help_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(help_, &QPushButton::clicked, this, [this] {
    // OnHelp is read at click time, so it may be set after construction.
    if (OnHelp) OnHelp(kHelpTopic);
  });
  // A double-click on a volume is the same as picking it and pressing OK.
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(help_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_, 1);
  layout->addWidget(group);
  layout->addLayout(buttons);

  SetText(kInitialText);
}

void FindDiskDialog::SetText(const std::string& text) {
  text_ = text;
  label_->setText(DisplayText(text));
}

void FindDiskDialog::SetVolumes(const std::vector<maplib::Volume>& volumes, const fs::path& dataDir) {
  volumes_ = volumes;
  list_->clear();
  int preselect = -1;
  size_t depth = 0;
  for (size_t i = 0; i < volumes_.size(); ++i) {
    list_->addItem(ToQt(VolumeListText(volumes_[i])));
    // Among the volumes holding the data folder, only a strictly deeper mount replaces the pick,
    // so on equal depth the one listed first stays.
    if (!dataDir.empty() && IsUnder(dataDir, volumes_[i].MountPoint)) {
      const size_t d = Depth(volumes_[i].MountPoint);
      if (preselect < 0 || d > depth) {
        preselect = static_cast<int>(i);
        depth = d;
      }
    }
  }
  SelectVolume(preselect);
}

void FindDiskDialog::SelectVolume(int row) {
  list_->setCurrentRow(row);
  // Row -1 also clears the selection, so no volume counts as picked.
  if (row < 0) list_->clearSelection();
}

std::optional<maplib::Volume> FindDiskDialog::SelectedVolume() const {
  const int row = list_->currentRow();
  // A valid current row is not enough: its item must also be selected, which is not the case after
  // SelectVolume(-1).
  if (row < 0 || static_cast<size_t>(row) >= volumes_.size() || !list_->currentItem()->isSelected())
    return std::nullopt;
  return volumes_[static_cast<size_t>(row)];
}

std::optional<maplib::Volume> FindDiskDialog::Choose(const std::string& text, const fs::path& dataDir) {
  // Read afresh on each call, from the given source or else the mounted volumes of this machine.
  SetVolumes(source_ ? source_() : maplib::MountedVolumes(), dataDir);
  SetText(text);
  // OK without a volume picked asks again instead of closing on nothing.
  for (;;) {
    if (exec() != QDialog::Accepted) return std::nullopt;
    if (auto v = SelectedVolume()) return v;
  }
}

}  // namespace viewer
