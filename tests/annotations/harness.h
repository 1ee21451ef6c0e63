#pragma once
// One annotation set with its reader, a recording user interface, its own parser state
// and a temporary folder for the files a test writes.
#include <string>

#include "annotations/annotationreader.h"
#include "annotations/annotationwriter.h"
#include "maplib/userinterface.h"
#include "tests/support/tempdir.h"

namespace annotest {

struct Harness {
  Harness();
  annotations::AnnotationSet set;
  maplib::RecordingUserInterface ui;
  geodesy::ParserState parser;
  annotations::AnnotationEnvironment env;
  annotations::AnnotationReader reader{set, env};
  testsupport::TempDir dir;

  // Writes `text` (LF line ends become CR LF) to `name` in the folder; returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& text) const;
  // Writes and loads `text` as the main file; returns the path.
  std::filesystem::path Load(const std::string& text, const std::string& name = "main.hwp");
  // The used general slots in slot order.
  std::vector<const annotations::Annotation*> Used() const;
  const annotations::Annotation& At(size_t i) const { return *Used().at(i); }
  bool Logged(const std::string& part) const;
};

std::string ReadAll(const std::filesystem::path& p);

}  // namespace annotest
