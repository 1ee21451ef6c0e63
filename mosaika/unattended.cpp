/*
 * Runs a saved job with no window and turns the outcome into an exit code and a one-line reason.
 * The job's settings are layered in order: defaults, then the program's settings file, then the
 * job file, then an optional ".DEF" file beside the program, which is deleted after the run.
 * UnattendedLog gathers every logged line and the first error. Those lines go to a ".LOG" file
 * beside the program, and the error becomes the reason.
 */
#include "mosaika/unattended.h"

#include "maplib/inifile.h"
#include "maplib/safewrite.h"

namespace mosaika {

namespace fs = std::filesystem;

void UnattendedLog::Message(maplib::MessageKind kind, const std::string& text) {
  // Only the first error is kept; later messages of any kind are dropped and never reach `lines`.
  if (kind == maplib::MessageKind::Error && firstError.empty()) firstError = text;
}

std::string UnattendedLog::Text() const {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Carriage returns are dropped and each line feed becomes one space, unless the text so far is
// empty or already ends in a space. Trailing spaces are trimmed. Example: "a\r\nb\n" becomes "a
// b".
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool RecallSetup(const fs::path& file, const fs::path& seamerDir, MosaikaJob& job, maplib::UserInterface& ui) {
  std::error_code ec;
  // The error_code form makes a missing or unreadable path return false instead of throwing.
  if (!fs::is_regular_file(file, ec)) return false;
  const maplib::IniFile ini(file);
  ReadJob(ini, seamerDir, job);
  ui.Log("Loaded settings from " + file.string());
  return true;
}

bool SaveSetup(const fs::path& file, const MosaikaJob& job, std::string* error) {
  maplib::IniFile ini(file);
  WriteJob(ini, job);
  return ini.UpdateFile(file, error);
}

UnattendedResult RunJobFile(SeamerSession& session, const fs::path& jobFile, RunOptions options, UnattendedLog& log) {
  UnattendedResult result;
  MosaikaJob job = DefaultJob(session.seamerDir);
  // The program's settings file is optional, so its result is ignored. The job file read next
  // overrides it.
  RecallSetup(session.SettingsFile(), session.seamerDir, job, log);
  if (!RecallSetup(jobFile, session.seamerDir, job, log)) {
    result.exitCode = 2;
    result.reason = "the job file " + jobFile.string() + " does not exist";
    return result;
  }
  const fs::path overrides = ProgramSideFile(session.programFile, ".DEF");
  std::error_code ec;
  if (fs::exists(overrides, ec)) {
    log.Log("Reading override configuration from " + overrides.string());
    // Read last, so its values win over the job file's.
    RecallSetup(overrides, session.seamerDir, job, log);
  }
  options.autoRun = true;
  CacheSourceLoader loader(session, log);
  RunReport report;
  // An exception is caught so that the override file is still removed and the log still written.
  // Its text becomes the reason.
  try {
    report = RunSeaming(session.table, job, options, loader, log);
  } catch (const std::exception& e) {
    log.Log("Exception during AutoRUN on " + jobFile.string());
    log.firstError = e.what();
  }
  fs::remove(overrides, ec);
  std::string error;
  // A failure to write the log file does not change the exit code.
  maplib::WriteFileSafely(ProgramSideFile(session.programFile, ".LOG"), log.Text(), &error);
  if (report.result != RunResult::Done) {
    result.exitCode = 1;
    // The reason is the first error if there is one, otherwise the last logged line, otherwise a
    // fixed phrase.
    result.reason = OneLine(!log.firstError.empty() ? log.firstError
                            : !log.lines.empty()    ? log.lines.back()
                                                    : "the run did not complete");
  }
  return result;
}

}  // namespace mosaika
