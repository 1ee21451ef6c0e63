/*
 * Supports the annotation tests. The constructor points env at the fake UI and parser and fixes
 * the clock and its text, so output repeats from run to run. Write stores text with CRLF line ends
 * under the harness folder, and Load writes it and then reads it into the set as user annotations.
 * Used and Logged query the results, and ReadAll returns a file's raw bytes.
 */
#include "tests/annotations/harness.h"

#include <fstream>
#include <sstream>

namespace annotest {

Harness::Harness() {
  env.UI = &ui;
  env.Parser = &parser;
  // The United States, so bare "latitude longitude" pairs read as the viewer reads them
  // with a map set loaded.
  parser.Extent = geodesy::MapExtent{-180, -64, 17, 72};
  env.Now = [] { return std::time_t{1767225600}; };
  env.DateTimeText = [](std::time_t) { return std::string("2026-01-01 00:00:00"); };
}

std::filesystem::path Harness::Write(const std::string& name, const std::string& text) const {
  std::string crlf;
  for (char c : text) {
    // Each \n becomes \r\n, so test text written with plain newlines reaches disk as CRLF lines.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const auto path = dir / name;
  // Creating the parent folders lets names that contain subfolders work.
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps the \r\n bytes untranslated on every platform.
  std::ofstream(path, std::ios::binary) << crlf;
  return path;
}

std::filesystem::path Harness::Load(const std::string& text, const std::string& name) {
  const auto path = Write(name, text);
  reader.LoadAnnotations(path, {}, {}, false, annotations::kKindUser);
  return path;
}

std::vector<const annotations::Annotation*> Harness::Used() const {
  std::vector<const annotations::Annotation*> out;
  // Only the slots from kFirstGeneralSlot to kLastSlot are counted, so any lower slots are
  // skipped.
  for (int i = annotations::kFirstGeneralSlot; i <= annotations::kLastSlot; ++i)
    if (set.Annotations[i].InUse) out.push_back(&set.Annotations[i]);
  return out;
}

bool Harness::Logged(const std::string& part) const {
  // Matches a substring in any logged line, so callers can check part of a message.
  for (const auto& l : ui.logged)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace annotest
