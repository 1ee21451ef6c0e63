#pragma once
// The annotation file reader: lines with continuation, metatags that change the
// current style, waypoint lines through the coordinate parser, includes with a loop
// guard, and the whole load with the automatic file of the map on screen.
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "annotations/annoenv.h"
#include "annotations/annoset.h"
#include "annotations/annotationtext.h"

namespace annotations {

class AnnotationReader {
 public:
  // How deep includes nest before the reader stops following them.
  static constexpr int kMaxIncludeDepth = 64;
  // The widest pen a metatag may ask for, in points (half an inch is already a broad
  // band on any map).
  static constexpr int kMaxPenWidth = 100;

  AnnotationReader(AnnotationSet& set, AnnotationEnvironment& env);

  AnnotationStyle DefaultStyle;  // lives from one load to the next
  std::array<AnnotationStyle, 21> Stack;
  int Depth = 0;

  // Reads one file into the set at the current level. Returns the number of waypoint
  // lines (dropped ones included); -1 when the file was missing or already read in
  // this load.
  int ReadAnnotationFile(const std::filesystem::path& file, int32_t sourceKind);
  // The whole load: the automatic file of the map (when `autoOn` and both the folder
  // and the map name are given) and then the main file.
  void LoadAnnotations(const std::filesystem::path& mainFile, const std::filesystem::path& autoHwpDir,
                       const std::string& mapFileName, bool autoOn, int32_t sourceKind);
  // The five automatic-file candidates of a map name, in the order they are tried.
  static std::vector<std::filesystem::path> AutoHWPCandidates(const std::filesystem::path& dir,
                                                              const std::string& mapFileName);

  // The file and line being read, for messages that carry no location of their own.
  const std::string& CurrentFile() const { return currentFile_; }
  int CurrentLine() const { return currentLine_; }

  void Push();
  void Pop();
  void ResetIncludeChain();
  // Processes one logical line (continuations already joined) as line `lineNo` of
  // `file`; true when it made a waypoint.
  bool ProcessLine(std::string line, const std::string& file, int lineNo, int32_t sourceKind, int& waypointLines);

 private:
  void ApplyMetatag(const std::string& tag, const std::string& file, int lineNo, const std::string& location);
  void Include(const std::string& arguments, const std::string& file, int lineNo);
  std::filesystem::path ResolveInclude(const std::string& name, const std::string& includingFile) const;

  AnnotationSet& set_;
  AnnotationEnvironment& env_;
  std::set<std::string> chainPaths_;  // canonical paths read in this load
  int includeDepth_ = 0;              // includes being read inside one another now
  std::string chainText_;             // the files open now, each after ";", for the message
  std::string currentFile_;
  int currentLine_ = 0;
};

}  // namespace annotations
