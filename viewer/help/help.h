#pragma once
// The help page: the "&Help on Cartavo" command and the Help buttons of the dialogs open
// it in the desktop's browser, a dialog at its own topic.
#include <QUrl>

#include <filesystem>

namespace viewer {

// Help topics of the dialogs.
inline constexpr int kOptionsHelpTopic = 521;

// The page, at the section of `topic` when the page has one (0: its top).
QUrl HelpUrl(const std::filesystem::path& helpFile, int topic = 0);
void OpenHelp(const std::filesystem::path& helpFile, int topic = 0);

}  // namespace viewer
