#pragma once
// The unattended run of a job file from the command line: the job's settings over the
// program's own, the ".DEF" override beside the program, the run itself with nothing
// asked, the ".LOG" file beside the program, and the exit code with its reason.
#include <filesystem>
#include <string>
#include <vector>

#include "maplib/userinterface.h"
#include "mosaika/job.h"
#include "mosaika/seamersession.h"

namespace mosaika {

// The log of a run without a window: every line kept for the ".LOG" file, the first
// error kept as the reason; questions are answered No (a run never waits for anyone).
class UnattendedLog : public maplib::UserInterface {
 public:
  std::vector<std::string> lines;
  std::string firstError;
  void Log(const std::string& line) override { lines.push_back(line); }
  void Status(const std::string&) override {}
  void Message(maplib::MessageKind kind, const std::string& text) override;
  bool Confirm(const std::string&) override { return false; }
  std::string Text() const;  // the lines, each ending in CR LF
};

// Reads `file` over `job` and logs "Loaded settings from " + file; false when the file
// does not exist.
bool RecallSetup(const std::filesystem::path& file, const std::filesystem::path& seamerDir, MosaikaJob& job,
                 maplib::UserInterface& ui);
// Writes the job into `file` (other sections stay); false with `error`.
bool SaveSetup(const std::filesystem::path& file, const MosaikaJob& job, std::string* error);

struct UnattendedResult {
  int exitCode = 0;    // 0 done; 1 the run failed or stopped; 2 the job file is missing
  std::string reason;  // one line, empty on success
};

UnattendedResult RunJobFile(SeamerSession& session, const std::filesystem::path& jobFile, RunOptions options,
                            UnattendedLog& log);

// The first line of a message with its line breaks gone: the reason a run prints.
std::string OneLine(const std::string& text);

}  // namespace mosaika
