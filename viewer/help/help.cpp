/*
 * Builds the file URL of the help page and opens it with the desktop; a topic listed in
 * kTopicSections adds its anchor as the fragment, and any other topic leaves the page at its top.
 */
#include "viewer/help/help.h"

#include <QDesktopServices>
#include <QString>

namespace viewer {

namespace {

// The section of the page that explains a topic.
struct TopicSection {
  int topic;
  const char* anchor;
};
constexpr TopicSection kTopicSections[] = {
    {kOptionsHelpTopic, "options"},
};

}  // namespace

QUrl HelpUrl(const std::filesystem::path& helpFile, int topic) {
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(helpFile.string()));
  for (const TopicSection& s : kTopicSections)
    if (s.topic == topic) url.setFragment(s.anchor);
  return url;
}

void OpenHelp(const std::filesystem::path& helpFile, int topic) { QDesktopServices::openUrl(HelpUrl(helpFile, topic)); }

}  // namespace viewer
