#pragma once
// The kinds of thing that can stand where a reader expects a regular file, made for
// tests: a FIFO (opened only by the code under test: one that waited for a writer would
// hang the test), /dev/zero, links to either, and a folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace testsupport {

enum class NonRegular { Fifo, DevZero, LinkToFifo, LinkToDevZero, Folder };
inline constexpr NonRegular kNonRegularKinds[] = {NonRegular::Fifo, NonRegular::DevZero, NonRegular::LinkToFifo,
                                                  NonRegular::LinkToDevZero, NonRegular::Folder};

inline const char* NonRegularName(NonRegular t) {
  switch (t) {
    case NonRegular::Fifo: return "a FIFO";
    case NonRegular::DevZero: return "/dev/zero";
    case NonRegular::LinkToFifo: return "a link to a FIFO";
    case NonRegular::LinkToDevZero: return "a link to /dev/zero";
    case NonRegular::Folder: return "a folder";
  }
  return "";
}

// Puts the thing at `path` ("/dev/zero" itself goes in through a link of that name, so
// every reader finds it under the name it looks for).
inline void MakeNonRegular(NonRegular t, const std::filesystem::path& path) {
  const std::filesystem::path fifo = path.parent_path() / "the.fifo";
  switch (t) {
    case NonRegular::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case NonRegular::DevZero:
    case NonRegular::LinkToDevZero: std::filesystem::create_symlink("/dev/zero", path); break;
    case NonRegular::LinkToFifo:
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      std::filesystem::create_symlink(fifo, path);
      break;
    case NonRegular::Folder: std::filesystem::create_directory(path); break;
  }
}

}  // namespace testsupport
