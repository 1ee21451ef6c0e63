#pragma once
// What the map library needs from the windows: the log, the status line, message boxes
// and confirmations. The windows implement it; tests record what was said; tools print
// it. Texts are Windows-1252 bytes.
//
// It is also the sink for problems found in the map set's files and in the steps of
// opening one: the windows write each to the log (the default), tests keep them.
#include <string>
#include <vector>

#include "common/diagnostics.h"

namespace maplib {

enum class MessageKind { Error, Warning, Information };

class UserInterface : public common::DiagnosticSink {
 public:
  virtual void Log(const std::string& line) = 0;
  virtual void Status(const std::string& text) = 0;
  virtual void Message(MessageKind kind, const std::string& text) = 0;
  // A Yes/No question; true for Yes.
  virtual bool Confirm(const std::string& question) = 0;
  // Lets pending window events run during long steps.
  virtual void ProcessEvents() {}
  // A problem with its place and kind; its text goes to the log.
  void Report(const common::Diagnostic& d) override { Log(d.text); }
};

// Says nothing and answers No.
class SilentUserInterface : public UserInterface {
 public:
  void Log(const std::string&) override {}
  void Status(const std::string&) override {}
  void Message(MessageKind, const std::string&) override {}
  bool Confirm(const std::string&) override { return false; }
};

// Remembers everything, answers with `answer`; for tests and for tools that print.
class RecordingUserInterface : public UserInterface {
 public:
  struct Shown {
    MessageKind kind;
    std::string text;
  };
  std::vector<std::string> logged, statuses, questions;
  std::vector<Shown> messages;
  std::vector<common::Diagnostic> reported;  // kept apart from `logged`
  bool answer = false;
  void Log(const std::string& line) override { logged.push_back(line); }
  void Status(const std::string& text) override { statuses.push_back(text); }
  void Message(MessageKind kind, const std::string& text) override { messages.push_back({kind, text}); }
  bool Confirm(const std::string& q) override {
    questions.push_back(q);
    return answer;
  }
  void Report(const common::Diagnostic& d) override { reported.push_back(d); }
};

}  // namespace maplib
