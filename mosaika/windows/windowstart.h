#pragma once
// Starting the seamer with its window.
#include <QApplication>

#include <filesystem>

#include "mosaika/commandline.h"

namespace mosaika {

// Whether the job a bare command-line argument names exists (else the window opens).
bool JobExists(const std::filesystem::path& program, const CommandLine& cl);

// Shows the main window and runs the event loop; the exit code.
int RunSeamerWindow(QApplication& app, const std::filesystem::path& program, const CommandLine& cl);

}  // namespace mosaika
