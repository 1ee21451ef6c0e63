#pragma once
// "Map File Not Found": says where a missing map can be found and lets the user pick the
// volume that now holds its disc. Enter is OK, Esc is Cancel.
#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "maplib/volumes.h"
#include "viewer/finddisk/datadisksearch.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace viewer {

class FindDiskDialog : public QDialog, public DataDiskChooser {
  Q_OBJECT
 public:
  using VolumeSource = std::function<std::vector<maplib::Volume>()>;
  static constexpr int kHelpTopic = 2;
  static constexpr const char* kInitialText =
      "The requested map file was not found on the current DATA loation. Insert the proper disk or change the "
      "source directory below.";

  // `volumes` is read each time the dialog asks (a disc may have been mounted since);
  // empty means the mounted volumes of this machine.
  explicit FindDiskDialog(QWidget* parent = nullptr, VolumeSource volumes = {});

  // Windows-1252 text; line ends "\r\n" as the messages are written.
  void SetText(const std::string& text);
  const std::string& Text() const { return text_; }

  // Fills the list (optical volumes first, as given) and selects the volume holding
  // `dataDir`, the innermost mount point when several do; none when it is on none.
  void SetVolumes(const std::vector<maplib::Volume>& volumes, const std::filesystem::path& dataDir = {});
  const std::vector<maplib::Volume>& Volumes() const { return volumes_; }
  std::optional<maplib::Volume> SelectedVolume() const;
  void SelectVolume(int row);

  // Help button: topic 2 of the help page; nothing happens while it is not set.
  std::function<void(int topic)> OnHelp;

  // Reads the volumes, shows `text` and waits for OK or Cancel.
  std::optional<maplib::Volume> Choose(const std::string& text, const std::filesystem::path& dataDir) override;

  QListWidget* VolumeList() const { return list_; }
  QLabel* TextArea() const { return label_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* HelpButton() const { return help_; }

 private:
  VolumeSource source_;
  std::vector<maplib::Volume> volumes_;
  std::string text_;
  QLabel* label_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton *ok_ = nullptr, *cancel_ = nullptr, *help_ = nullptr;
};

// The line a volume shows in the list: mount point and label ("/media/cdrom0  [UT_DISK2]").
std::string VolumeListText(const maplib::Volume& volume);

}  // namespace viewer
