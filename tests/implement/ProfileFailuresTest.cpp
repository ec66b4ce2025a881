// What GenZPFPROFile does when it cannot read or write: the DOS error box
// with its context, then "ZPF.PRO file could not be generated. "; the old
// ZPF.PRO stays whole and no file is left behind that was not there.
#include "ImplementationFixture.h"

#include "implement/VendorProfiles.h"
#include "project/ProjectStatus.h"
#include "tests/support/Mounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace kelt::test {
namespace {

const std::string kOldProfile =
    "; old\r\nFamily QF1100\r\nPart 4005PC84\r\nSpeed -5\r\nOptions VGN -Y\r\n";

// The boxes of a failure: the DOS error box naming the error and the context,
// then the stop message.
void ExpectFailureBoxes(const RecordingUserPort& user,
                        const std::string& dosError,
                        const std::string& context) {
  ASSERT_EQ(user.boxes.size(), 2u);
  EXPECT_EQ(user.boxes[0].text, "DOS Error # " + dosError + ", " + context);
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(user.boxes[1].text, "ZPF.PRO file could not be generated. ");
  EXPECT_EQ(user.boxes[1].title, "Corvat Implementation");
  EXPECT_EQ(user.boxes[1].icon, Icon::Stop);
  EXPECT_EQ(user.beeps, 1);
  EXPECT_FALSE(user.busy);
}

// Puts a file on the small disk; its path, or empty when it cannot.
std::string WriteOnDisk(const SmallDisk& disk, const std::string& name,
                        const std::string& bytes) {
  const std::string path = disk.Path() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return {};
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written ? path : std::string();
}

TEST(GenZPFPROFileFailure, MissingProfileIsNotCreated) {
  ImplementationProject project;
  EXPECT_FALSE(GenZPFPROFile({}));
  ExpectFailureBoxes(project.user, " 53 occurred: File not found",
                     "CORK01MGenZPFPROFile: Opening: " + project.Project() +
                         "/ZPF.PRO");
  EXPECT_EQ(project.Listing(), "KELT.INI ");
}

TEST(GenZPFPROFileFiles, ProfileInAnyCaseIsRewrittenUnderItsOwnName) {
  ImplementationProject project;
  project.Write("zpf.pro", kOldProfile);
  EXPECT_TRUE(GenZPFPROFile({}));
  EXPECT_EQ(project.Listing(), "HTR.PRO KELT.INI zpf.pro ");
  EXPECT_NE(project.Read("zpf.pro"), kOldProfile);
}

TEST(GenZPFPROFileFailure, UnreadableProfileGivesTheMessage) {
  ImplementationProject project;
  // A directory of that name cannot be read as a file, even by root.
  std::filesystem::create_directory(project.Project() + "/ZPF.PRO");
  EXPECT_FALSE(GenZPFPROFile({}));
  ExpectFailureBoxes(project.user, " 75 occurred: Access denied",
                     "CORK01MGenZPFPROFile: Opening: " + project.Project() +
                         "/ZPF.PRO");
  EXPECT_EQ(project.Listing(), "KELT.INI ZPF.PRO ");
}

TEST(GenZPFPROFileFailure, HtrProThatCannotBeWrittenLeavesTheProfile) {
  ImplementationProject project;
  project.Write("ZPF.PRO", kOldProfile);
  std::filesystem::create_directory(project.Project() + "/HTR.PRO");
  EXPECT_FALSE(GenZPFPROFile({}));
  ExpectFailureBoxes(project.user, " 75 occurred: Access denied",
                     "CORK01MWriteHTRPROFile: Creating prior to writing: " +
                         project.Project() + "/HTR.PRO");
  EXPECT_EQ(project.Read("ZPF.PRO"), kOldProfile);
}

TEST(GenZPFPROFileFailure, ReadOnlyDirectoryLeavesEverythingAsItWas) {
  ImplementationProject project;
  project.Write("ZPF.PRO", kOldProfile);
  const ReadOnlyDir readOnly(project.Project());
  if (!readOnly.Available())
    GTEST_SKIP() << "cannot make the project read-only here";
  EXPECT_FALSE(GenZPFPROFile({}));
  ExpectFailureBoxes(project.user, " 70 occurred: Permission denied",
                     "CORK01MWriteHTRPROFile: Creating prior to writing: " +
                         project.Project() + "/HTR.PRO");
  EXPECT_EQ(project.Read("ZPF.PRO"), kOldProfile);
  EXPECT_EQ(project.Listing(), "KELT.INI ZPF.PRO ");
}

TEST(GenZPFPROFileFailure, FullDiskLeavesTheOldProfileWhole) {
  SmallDisk disk(64 * 1024);
  if (!disk.Available())
    GTEST_SKIP() << "cannot mount a small file system here";
  ImplementationProject project({"QF1200", "4010", "PQ160", "-4"});
  // A profile of many lines, so the new one needs more room than is left.
  std::string profile = kOldProfile;
  for (int i = 0; i < 600; ++i)
    profile += "; comment line " + std::to_string(i) + "\r\n";
  const std::string path = WriteOnDisk(disk, "ZPF.PRO", profile);
  ASSERT_FALSE(path.empty());
  ProjectStatus(STATUS_PROJECT, disk.Path());
  disk.Fill();

  EXPECT_FALSE(GenZPFPROFile({}));

  // QF1200 writes an empty HTR.PRO, which needs no room; the profile fails
  // on its first line.
  ExpectFailureBoxes(project.user, " 61 occurred: Disk is full",
                     "FPut writing element  1 to: " + path);
  EXPECT_EQ(ReadBytes(path), profile);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"HTR.PRO", "ZPF.PRO", "filler"}));
}

TEST(GenZPFPROFileFailure, DiskFullPartwayNamesTheElementBeingWritten) {
  SmallDisk disk(64 * 1024);
  if (!disk.Available())
    GTEST_SKIP() << "cannot mount a small file system here";
  ImplementationProject project({"QF1200", "4010", "PQ160", "-4"});
  // Old and new profile do not fit side by side: the new one fails partway.
  std::string profile = kOldProfile;
  for (int i = 0; i < 1000; ++i)
    profile += "; comment line " + std::to_string(i) + " of the profile\r\n";
  const std::string path = WriteOnDisk(disk, "ZPF.PRO", profile);
  ASSERT_FALSE(path.empty());
  ProjectStatus(STATUS_PROJECT, disk.Path());

  EXPECT_FALSE(GenZPFPROFile({}));

  ASSERT_EQ(project.user.boxes.size(), 2u);
  const std::string prefix =
      "DOS Error #  61 occurred: Disk is full, FPut writing element  ";
  const std::string suffix = " to: " + path;
  const std::string& text = project.user.boxes[0].text;
  ASSERT_EQ(text.substr(0, prefix.size()), prefix) << text;
  ASSERT_GT(text.size(), prefix.size() + suffix.size());
  EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << text;
  const int element = std::stoi(text.substr(prefix.size()));
  EXPECT_GT(element, 1) << text;
  EXPECT_LE(element, 1005) << text;
  EXPECT_EQ(ReadBytes(path), profile);
}

TEST(GenZPFPROFileFailure, ProfileThatFailsWhileReadNamesTheReading) {
  ImplementationProject project;
  // Opens, but every read of it fails with an I/O error.
  std::filesystem::create_symlink("/proc/self/mem",
                                  project.Project() + "/ZPF.PRO");
  EXPECT_FALSE(GenZPFPROFile({}));
  ExpectFailureBoxes(project.user, " 57 occurred: Device I/O error",
                     "CORK01MGenZPFPROFile: Reading: " + project.Project() +
                         "/ZPF.PRO");
}

TEST(GenZPFPROFileFailure, ReadOnlyProfileStaysAsItWas) {
  ImplementationProject project;
  const std::string path = project.Write("ZPF.PRO", kOldProfile);
  const ReadOnlyFile readOnly(path);
  if (!readOnly.Available())
    GTEST_SKIP() << "cannot make the profile read-only here";
  EXPECT_FALSE(GenZPFPROFile({}));
  ExpectFailureBoxes(project.user, " 70 occurred: Permission denied",
                     "CORK01MGenZPFPROFile: Creating prior to writing: " +
                         path);
  EXPECT_EQ(project.Read("ZPF.PRO"), kOldProfile);
}

} // namespace
} // namespace kelt::test
