/*
 * Stands in for the viewer during the request tests by recording each action it is asked for as
 * one text line in calls, and each log line in log, so a test can compare the exact sequence.
 * Every action except Log and HasAnnotationFile goes through Call. Call records the line first and
 * then throws when the line starts with failing, so a failing action still shows up in calls.
 */
#pragma once
// A viewer that writes down what the requests asked of it, for the request tests.
#include <stdexcept>
#include <string>
#include <vector>

#include "ipc/vieweractions.h"

namespace ipctest {

struct FakeViewer : ipc::ViewerActions {
  std::vector<std::string> calls, log;
  // Matched as a prefix, so "ShowUTM" makes every ShowUTM line throw; when it is empty, nothing
  // throws.
  std::string failing;  // a call that throws
  bool hasFile = true;

  void Call(const std::string& what) {
    calls.push_back(what);
    // The check rfind(failing, 0) == 0 is a prefix test. The throw comes after push_back, so a
    // failed call stays recorded.
    if (!failing.empty() && what.rfind(failing, 0) == 0) throw std::runtime_error("no map there");
  }
  void Log(const std::string& line) override { log.push_back(line); }
  // Easting and Northing are cast to long, so 512345.5 is recorded as 512345.
  void ShowUTM(const geodesy::UtmCoord& u) override {
    Call("ShowUTM " + std::to_string(static_cast<long>(u.Easting)) + " " +
         std::to_string(static_cast<long>(u.Northing)) + " " + std::to_string(u.Zone));
  }
  void ShowLatLon(const geodesy::LatLon& ll) override {
    // Y is printed before X, each with std::to_string's six decimals, e.g. "ShowLatLon 36.500000
    // -84.250000".
    Call("ShowLatLon " + std::to_string(static_cast<double>(ll.Y)) + " " + std::to_string(static_cast<double>(ll.X)));
  }
  void SetZoom(int percent) override { Call("SetZoom " + std::to_string(percent)); }
  void ShowGpsMarker(const geodesy::LatLon& ll) override {
    Call("ShowGpsMarker " + std::to_string(static_cast<double>(ll.Y)) + " " +
         std::to_string(static_cast<double>(ll.X)));
  }
  void RemoveGpsMarker() override { Call("RemoveGpsMarker"); }
  void RedrawAnnotations() override { Call("RedrawAnnotations"); }
  void LoadAnnotationFile(const std::string& f) override { Call("Load " + f); }
  // Not routed through Call, so it is never recorded and never throws.
  bool HasAnnotationFile() override { return hasFile; }
  void SaveAnnotationFile() override { Call("Save"); }
  void WriteAnnotationFile(const std::string& f) override { Call("Write " + f); }
  void SlideFirst() override { Call("SlideFirst"); }
  void SlideNext() override { Call("SlideNext"); }
  void SlidePrevious() override { Call("SlidePrevious"); }
  void SetWindow(int l, int w, int t, int h) override {
    Call("SetWindow " + std::to_string(l) + " " + std::to_string(w) + " " + std::to_string(t) + " " +
         std::to_string(h));
  }
  void NextMapType() override { Call("NextMapType"); }
};

}  // namespace ipctest
