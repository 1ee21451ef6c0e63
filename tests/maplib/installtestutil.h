#pragma once
// A program installed as <root>/bin in a temporary folder, with the configuration beside
// it, for the configuration and start-up tests.
#include <filesystem>
#include <fstream>
#include <string>

#include "maplib/appconfig.h"
#include "tests/support/tempdir.h"

namespace installtest {

namespace fs = std::filesystem;

struct Install {
  testsupport::TempDir dir;
  fs::path bin = dir / "bin";
  maplib::RecordingUserInterface ui;
  Install() { fs::create_directory(bin); }
  fs::path Root() const { return dir.path(); }
  std::string Folder(const std::string& name) const { return maplib::FolderText(dir / name); }
  void WriteIni(const std::string& text) const { std::ofstream(bin / "Cartavo.ini") << text; }
  maplib::AppConfig ReadViewer() {
    maplib::AppConfig cfg = maplib::DefaultConfig(bin);
    maplib::IniFile ini(cfg.IniPath);
    maplib::ReadViewerConfig(cfg, ini, ui);
    return cfg;
  }
  maplib::AppConfig ReadSeamer() {
    maplib::AppConfig cfg = maplib::DefaultConfig(bin);
    maplib::IniFile ini(cfg.IniPath);
    maplib::ReadSeamerConfig(cfg, ini, ui);
    return cfg;
  }
};

inline std::string Text(const fs::path& p) { return p.generic_string(); }

}  // namespace installtest
