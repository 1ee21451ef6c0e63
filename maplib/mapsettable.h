#pragma once
// The known map sets: a fixed table of 63 rows, code, name and start position. The
// first row is the All-States compilation "__", whose name is replaced at run time by
// the list of its member codes.
#include <string>
#include <string_view>
#include <vector>

namespace maplib {

struct MapSetRow {
  std::string Code;           // up to 5 characters ("UT", "__", "CA100")
  std::string Name;           // up to 100 characters
  std::string StartPosition;  // up to 40 characters; coordinate text, or empty
};

inline constexpr size_t kMapSetCodeCapacity = 5, kMapSetNameCapacity = 100, kStartPositionCapacity = 40;
inline constexpr const char* kAllStatesCode = "__";
inline constexpr const char* kDefaultStartText = "40 46 00 N 111 57 00 W";

class MapSetTable {
 public:
  MapSetTable();  // the built-in 63 rows

  const std::vector<MapSetRow>& Rows() const { return rows_; }

  // Name of the row whose code equals the upper-cased argument exactly; empty if none.
  std::string MapSetNameOf(std::string_view code) const;
  // Start position of the row whose code equals the argument case-insensitively;
  // kDefaultStartText if none.
  std::string MapSetStartText(std::string_view code) const;
  // Code of the row equal (case-insensitively) to the first token of the text
  // (delimiters blank, ";", "," and tab); empty if none.
  std::string MatchMapSetCode(std::string_view token) const;

  // Sets the All-States row's name from its members stored run together, two
  // characters each: "AZCOUT" -> "AZ,CO,UT" (cut to the name capacity).
  void SetAllStatesMembers(std::string_view runTogether);
  static std::string MemberListText(std::string_view runTogether);

 private:
  std::vector<MapSetRow> rows_;
};

// The process's table (the viewer and the seamer hold one each).
MapSetTable& KnownMapSets();

}  // namespace maplib
