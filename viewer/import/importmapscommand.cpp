/*
 * Runs the map import. Run shows the dialog with a proposed folder and the open map set's code.
 * Import then opens the importer on the chosen map-set folder, imports each file with progress and
 * logs each result. It ends with one summary message and, when maps went into the map set already
 * open, calls reloadMapSet if it is set.
 */
#include "viewer/import/importmapscommand.h"

#include <QDir>
#include <QFileInfo>

#include "maplib/winpath.h"
#include "viewer/log/logwindow.h"
#include "viewer/qtext.h"

namespace viewer {

namespace fs = std::filesystem;

ImportMapsCommand::ImportMapsCommand(QWidget& window, const maplib::Session& session, maplib::UserInterface& ui)
    : window_(window), session_(session), ui_(ui) {}

ImportMapsCommand::~ImportMapsCommand() = default;

QString ImportMapsCommand::ProposedFolder() const {
  auto upper = [](std::string s) {
    // Upper-casing makes the folder-name checks case-insensitive for ASCII letters.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  const fs::path db = session_.Config.DBDir.lexically_normal(), data = session_.Config.DataDir.lexically_normal();
  // A path with a trailing separator has an empty filename, so its parent is the folder itself.
  const fs::path dbFolder = db.filename().empty() ? db.parent_path() : db;
  const fs::path dataFolder = data.filename().empty() ? data.parent_path() : data;
  // A folder is proposed only for DB and MAPDATA folders under one root, e.g. /maps/DB and
  // /maps/MAPDATA/ propose /maps; otherwise the result is empty.
  if (upper(dbFolder.filename().string()) != "DB" || upper(dataFolder.filename().string()) != "MAPDATA" ||
      dbFolder.parent_path() != dataFolder.parent_path())
    return {};
  return QString::fromStdString(dbFolder.parent_path().string());
}

bool ImportMapsCommand::IsOpenSet(const fs::path& recordFile) const {
  if (session_.MapSetCode.empty() || session_.Config.DBDir.empty()) return false;
  std::error_code ec;
  const auto open = maplib::FindNoCase(session_.Config.DBDir, session_.MapSetCode + ".MI");
  // equivalent compares the files themselves; with the error code it gives false instead of
  // throwing when a file is missing.
  return open && fs::equivalent(*open, recordFile, ec);
}

void ImportMapsCommand::Run() {
  ImportMapsDialog dialog(&window_, ProposedFolder(), ToQt(session_.MapSetCode));
  if (dialog.exec() != QDialog::Accepted) return;
  Import(dialog.Choices());
}

ImportMapsOutcome ImportMapsCommand::Import(const ImportMapsChoices& choices) {
  ImportMapsOutcome outcome;
  const std::string folder = choices.mapSetFolder.toStdString();
  mapimport::MapSetImporter importer;
  std::string reason;
  if (!importer.Open(folder, choices.code.toStdString(), reason)) {
    // When the set cannot be opened, every chosen file counts as failed and none is imported.
    outcome.failed = static_cast<int>(choices.files.size());
    outcome.summary = "No maps were imported: " + reason;
    ui_.Log(outcome.summary);
    ui_.Message(maplib::MessageKind::Error, outcome.summary);
    return outcome;
  }
  if (!progress_) progress_ = std::make_unique<ProgressWindow>(&window_);
  std::string failures;
  for (int i = 0; i < choices.files.size(); ++i) {
    const QString file = choices.files[i];
    const std::string head = "[" + std::to_string(i + 1) + "/" + std::to_string(choices.files.size()) + "] " +
                             FromQt(QFileInfo(file).fileName());
    const mapimport::ImportResult r =
        importer.Import(file.toStdString(), choices.options, [&](const std::string& step) {
          progress_->ShowProgress("Importing Maps...", ToQt(head + ": " + step));
          // Events are processed at each step so the progress window keeps painting during the
          // import.
          ui_.ProcessEvents();
        });
    if (r.ok) {
      ++outcome.imported;
      ui_.Log(head + ": imported as " + r.record.Filename + " \"" + r.record.MapName + "\"");
    } else {
      ++outcome.failed;
      ui_.Log(head + ": not imported: " + r.reason);
      // Each failure adds a line with the file name and the reason to the closing message.
      failures += "\r\n" + FromQt(QFileInfo(file).fileName()) + ": " + r.reason;
    }
  }
  progress_->hide();
  // Only checked when at least one map was imported.
  outcome.intoOpenSet = outcome.imported > 0 && IsOpenSet(importer.RecordFile());
  outcome.summary = std::to_string(outcome.imported) + " of " + std::to_string(choices.files.size()) +
                    " maps imported into " + importer.RecordFile().string() + "." + failures;
  if (outcome.imported > 0 && !outcome.intoOpenSet)
    outcome.summary += "\r\n\r\nOpen the map set (File > Open Map Set...) to see them.";
  ui_.Message(outcome.failed == 0 ? maplib::MessageKind::Information : maplib::MessageKind::Warning, outcome.summary);
  // Reloads only when the open set changed; otherwise the summary tells the user to open the set.
  if (outcome.intoOpenSet && reloadMapSet) reloadMapSet();
  return outcome;
}

}  // namespace viewer
