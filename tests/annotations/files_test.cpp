// The file commands without their windows: new names, the save question, automatic
// saves.
#include <gtest/gtest.h>

#include "annotations/annotationfiles.h"
#include "tests/annotations/harness.h"

using namespace annotations;
using annotest::Harness;

// Tests the annotation file commands against a Harness that supplies a folder, a fake user
// interface and a reader over one shared annotation set. Each test builds AnnotationFiles over
// h.set, h.reader and h.env. It then checks the files on disk, the set's modified flag and what
// the fake UI recorded as questions, statuses, messages and log lines. IncrementName is checked on
// its own: the last digit run counts up, carrying into an extra digit as 99 does to 100, and a
// name with no digit gains a 1 before its extension.
TEST(AnnotationNames, LastDigitRunCountsUp) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"WP1.hwp", "WP2.hwp"},    {"WP9.hwp", "WP10.hwp"}, {"a1b2.hwp", "a1b3.hwp"},
               {"trip.hwp", "trip1.hwp"}, {"99", "100"},           {"v2.0.hwp", "v2.1.hwp"}};
  for (const Case& c : cases) EXPECT_EQ(IncrementName(c.in), c.out) << c.in;
}

// With WP1 and WP2 already on disk, the expected new name is WP3, and the file must exist before
// anything is saved into it.
TEST(AnnotationFiles, NewFileTakesTheNextFreeNameAndExistsAtOnce) {
  Harness h;
  h.Write("WP1.hwp", "40 -111; a\n");
  h.Write("WP2.hwp", "40 -111; b\n");
  // Loading a titled, red-font file first proves that the new file drops the title, the
  // annotations and the current style instead of keeping them.
  h.Load("<T \"Old\"> <Font Red> 40 -111; c\n");
  AnnotationFiles files(h.set, h.reader, h.env);
  ASSERT_TRUE(files.NewAnnotationFile(h.dir.path()));
  EXPECT_EQ(files.AnnotationFile, h.dir / "WP3.hwp");
  EXPECT_TRUE(std::filesystem::exists(h.dir / "WP3.hwp"));
  EXPECT_TRUE(h.Used().empty());
  EXPECT_TRUE(h.set.Title.empty());
  EXPECT_EQ(h.set.Current.Style.Text.FontColor, FactoryStyle().Text.FontColor);
}

TEST(AnnotationFiles, SaveQuestionAnswers) {
  // Runs once per answer, because the fake UI replies h.ui.answer to the question. The file is
  // written only on yes, but the modified flag is cleared either way.
  for (bool yes : {true, false}) {
    Harness h;
    h.ui.answer = yes;
    AnnotationFiles files(h.set, h.reader, h.env);
    files.AnnotationFile = h.dir / "trip.hwp";
    int slot = -1;
    // Adding one annotation marks the set modified, which is what makes AskSaveChanges ask.
    h.set.AddAnnotation(slot, "", "new", kKindUser, geodesy::MakeLatLon(40, -111), "", FactoryStyle(), "");
    files.AskSaveChanges();
    ASSERT_EQ(h.ui.questions.size(), 1u);
    EXPECT_EQ(h.ui.questions[0],
              "The map annotations have been modified but not yet saved to disk, would you like to save the changes?");
    EXPECT_EQ(std::filesystem::exists(files.AnnotationFile), yes);
    EXPECT_FALSE(h.set.IsModified());
    files.AskSaveChanges();  // nothing modified: no second question
    EXPECT_EQ(h.ui.questions.size(), 1u);
  }
}

TEST(AnnotationFiles, SaveToAMissingFolderCreatesIt) {
  Harness h;
  AnnotationFiles files(h.set, h.reader, h.env);
  // Two folder levels below the harness folder do not exist yet.
  const auto target = h.dir / "new/folder/trip.hwp";
  EXPECT_TRUE(files.SaveAnnotationsTo(target));
  EXPECT_TRUE(std::filesystem::exists(target));
}

TEST(AnnotationFiles, FailedSaveSaysSoEverywhere) {
  Harness h;
  AnnotationFiles files(h.set, h.reader, h.env);
  const auto target = h.dir / "blocked.hwp";
  // A directory named blocked.hwp, with a child inside it, cannot be written as a file, so the
  // save must fail.
  std::filesystem::create_directories(target / "x");
  EXPECT_FALSE(files.SaveAnnotationsTo(target));
  // The same text must reach the log, the status line and a message box.
  const std::string text = "Unable to save waypoints to " + target.string();
  EXPECT_TRUE(h.Logged(text));
  EXPECT_EQ(h.ui.statuses.back(), text);
  EXPECT_EQ(h.ui.messages.back().text, text);
}

TEST(AnnotationFiles, AutomaticSaveIsQuietButLogsFailures) {
  Harness h;
  AnnotationFiles files(h.set, h.reader, h.env);
  files.AnnotationFile = h.dir / "auto.hwp";
  int slot = -1;
  h.set.AddAnnotation(slot, "", "x", kKindUser, geodesy::MakeLatLon(40, -111), "", FactoryStyle(), "");
  // The reason text is spliced into the log line that is checked when a save fails.
  files.AutoSave("before another map");
  EXPECT_TRUE(std::filesystem::exists(files.AnnotationFile));
  EXPECT_FALSE(h.set.IsModified());

  h.set.AddAnnotation(slot = -1, "", "y", kKindUser, geodesy::MakeLatLon(40, -111), "", FactoryStyle(), "");
  files.AnnotationFile = h.dir / "blocked.hwp";
  // This uses the same blocking directory as above. A failed automatic save must show no message
  // box and must leave the set modified.
  std::filesystem::create_directories(files.AnnotationFile / "x");
  files.AutoSave("before another map");
  EXPECT_TRUE(h.ui.messages.empty());  // no dialog
  EXPECT_TRUE(h.Logged("Automatic save of the annotations before another map failed"));
  EXPECT_TRUE(h.set.IsModified());
}

TEST(AnnotationFiles, OpenLoadsAfterTheSaveQuestion) {
  Harness h;
  const auto file = h.Write("trip.hwp", "<A \"40 -111\"> 40 -111; a\n");
  AnnotationFiles files(h.set, h.reader, h.env);
  EXPECT_TRUE(files.OpenAnnotations(file, {}, {}, false));
  EXPECT_EQ(h.Used().size(), 1u);
  // The <A "..."> tag in the file sets AutoPosition on the set.
  EXPECT_EQ(h.set.AutoPosition, "40 -111");
  EXPECT_TRUE(h.Logged("Reading annotations from " + file.string()));
}
