// The program's log file: bounded by turning into NAME.1, and never a reason to stop.
#include "platform/os/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// The lines of a file, with the line ends of either system taken off.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(LogFileTest, ALineThatWouldPassTheBoundStartsTheFileAnewAndKeepsOneOlderFile) {
  TempDir dir;
  const std::string path = dir.File("ziruvuz.log");
  os::LogFile log(path, 30, nullptr);  // a line costs its bytes and up to 2 for its end
  log.Write("first line, 20 bytes");
  log.Write("second");  // 22 + 8: still within 30
  EXPECT_EQ(Lines(path), (std::vector<std::string>{"first line, 20 bytes", "second"}));
  log.Write("third line, 20 bytes");  // would pass 30: the file moves to .1
  EXPECT_EQ(Lines(path), (std::vector<std::string>{"third line, 20 bytes"}));
  EXPECT_EQ(Lines(path + ".1"), (std::vector<std::string>{"first line, 20 bytes", "second"}));
  log.Write("fourth");
  log.Write("fifth line, 20 bytes");  // the second turn replaces the older .1
  EXPECT_EQ(Lines(path), (std::vector<std::string>{"fifth line, 20 bytes"}));
  EXPECT_EQ(Lines(path + ".1"), (std::vector<std::string>{"third line, 20 bytes", "fourth"}));
  EXPECT_FALSE(fs::exists(path + ".1.1"));
}

TEST(LogFileTest, ALineLongerThanTheBoundIsStillWritten) {
  TempDir dir;
  const std::string path = dir.File("ziruvuz.log");
  os::LogFile log(path, 10, nullptr);
  log.Write("a line longer than the bound");
  EXPECT_EQ(Lines(path), (std::vector<std::string>{"a line longer than the bound"}));
}

TEST(LogFileTest, AFileThatCannotBeWrittenIsSaidOnceAndTriedAgain) {
  TempDir dir;
  const std::string folder = dir.File("gone");
  const std::string path = folder + "/ziruvuz.log";
  std::vector<std::string> said;
  os::LogFile log(path, 1000, [&said](const std::string& why) { said.push_back(why); });
  log.Write("lost 1");
  log.Write("lost 2");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("cannot write " + path + ": "), std::string::npos) << said[0];

  fs::create_directory(folder);  // the folder is back: the next line goes in
  log.Write("kept");
  EXPECT_EQ(Lines(path), (std::vector<std::string>{"kept"}));
  fs::remove_all(folder);  // and a new run of failures is said again
  log.Write("lost 3");
  EXPECT_EQ(said.size(), 2u);
}

TEST(LogFileTest, WhatTheTroubleReportLogsDoesNotComeBackAsASecondReport) {
  TempDir dir;
  int reports = 0;
  os::LogFile* self = nullptr;
  os::LogFile log(dir.File("missing/ziruvuz.log"), 1000, [&](const std::string& why) {
    ++reports;
    self->Write("Warning: " + why);  // the program logs its own trouble
  });
  self = &log;
  log.Write("a line");
  EXPECT_EQ(reports, 1);
}

}  // namespace
