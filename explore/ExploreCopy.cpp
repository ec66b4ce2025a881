// Making and clearing the copies of an exploration.
#include "ExploreCopy.h"

#include "core/FileLayer.h"
#include "project/ProjectLock.h"
#include "record/RunRecord.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kelt::flow {
namespace {

namespace fs = std::filesystem;

// What the implementation writes (or an earlier run left): not taken into
// a copy, so a variant's figures are its own.
bool IsProductOrLog(const std::string& name) {
  const std::string upper = UpperCase(name);
  static const char* const kExtensions[] = {
      ".LOG", ".OUT", ".BIT", ".QBT", ".PRG", ".JED", ".TIM",
      ".VMF", ".IMG", ".WRN", ".BAT", ".ERR", ".QZB", ".QDL"};
  for (const char* extension : kExtensions) {
    const std::size_t n = std::strlen(extension);
    if (upper.size() > n && upper.compare(upper.size() - n, n, extension) == 0)
      return true;
  }
  // Nor the run record, nor the lock of a step running in the project.
  return upper.rfind(UpperCase(kRunRecordFileName), 0) == 0 ||
         upper.rfind(UpperCase(kProjectLockFileName), 0) == 0;
}

bool IsDesignSource(const std::string& relative) {
  const std::string upper = UpperCase(relative);
  auto endsWith = [&](const char* tail) {
    const std::size_t n = std::strlen(tail);
    return upper.size() > n && upper.compare(upper.size() - n, n, tail) == 0;
  };
  return upper.rfind("SCH/", 0) == 0 || endsWith(".VHD") || endsWith(".ABL");
}

std::string Why(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// Copies the bytes, cloning the blocks when the file system shares them.
// Empty text, or why not (the partial target is removed).
std::string CloneOrCopy(const std::string& source, const std::string& target,
                        bool& cloned, std::int64_t& bytes) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return Why("cannot read", source, errno);
  struct stat info {};
  ::fstat(in, &info);
  const int out =
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
             info.st_mode & 0777);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return Why("cannot create", target, error);
  }
  std::string problem;
  cloned = ::ioctl(out, FICLONE, in) == 0;
  if (!cloned) {
    char buffer[1 << 16];
    while (problem.empty()) {
      const ssize_t got = ::read(in, buffer, sizeof buffer);
      if (got < 0) {
        problem = Why("cannot read", source, errno);
        break;
      }
      if (got == 0)
        break;
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::write(out, buffer + done, got - done);
        if (put < 0) {
          problem = Why("cannot write", target, errno);
          break;
        }
        done += put;
      }
      bytes += got;
    }
  }
  if (::close(out) != 0 && problem.empty())
    problem = Why("cannot write", target, errno);
  ::close(in);
  if (!problem.empty())
    ::unlink(target.c_str());
  return problem;
}

} // namespace

std::string ExploreDirectory(const std::string& project) {
  return (fs::path(project) / kExploreDirectory).string();
}

std::string VariantDirectory(const std::string& project, int number) {
  return (fs::path(ExploreDirectory(project)) / std::to_string(number))
      .string();
}

std::vector<std::string> FilesToCopy(const std::string& project) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(project, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code typeError;
    if (entry.is_regular_file(typeError)) {
      if (!IsProductOrLog(name))
        files.push_back(name);
    } else if (entry.is_directory(typeError) && SameLetters(name, "SCH")) {
      for (const auto& inner : fs::directory_iterator(entry.path(), ec))
        if (inner.is_regular_file(typeError))
          files.push_back(name + "/" + inner.path().filename().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string MakeVariantCopy(const std::string& project,
                            const std::vector<std::string>& files, int number,
                            CopyCounts& counts) {
  const fs::path copy = VariantDirectory(project, number);
  std::error_code ec;
  fs::remove_all(copy, ec);
  std::string problem;
  for (const std::string& relative : files) {
    const fs::path source = fs::path(project) / relative;
    const fs::path target = copy / relative;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
      problem = "cannot make the directory " + target.parent_path().string() +
                ": " + ec.message();
      break;
    }
    bool cloned = false;
    std::int64_t bytes = 0;
    // A shared block is as safe as a copy; a hard link only for files no
    // run writes.
    problem = CloneOrCopy(source.string(), target.string(), cloned, bytes);
    if (problem.empty() && !cloned && IsDesignSource(relative)) {
      ::unlink(target.c_str());
      if (::link(source.c_str(), target.c_str()) == 0) {
        ++counts.linked;
        continue;
      }
      problem = CloneOrCopy(source.string(), target.string(), cloned, bytes);
    }
    if (!problem.empty())
      break;
    if (cloned) {
      ++counts.cloned;
    } else {
      ++counts.copied;
      counts.bytesCopied += bytes;
    }
  }
  if (!problem.empty())
    fs::remove_all(copy, ec);
  return problem;
}

std::string ClearExploreDirectory(const std::string& project) {
  const fs::path dir = ExploreDirectory(project);
  std::error_code ec;
  if (!fs::exists(dir, ec))
    return {};
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::error_code removeError;
    fs::remove_all(entry.path(), removeError);
    if (removeError)
      return "cannot remove " + entry.path().string() + ": " +
             removeError.message();
  }
  return ec ? "cannot read " + dir.string() + ": " + ec.message()
            : std::string();
}

std::string ReplaceFileFrom(const std::string& source,
                            const std::string& target) {
  const std::string temporary = target + ".kelt-new";
  bool cloned = false;
  std::int64_t bytes = 0;
  std::string problem = CloneOrCopy(source, temporary, cloned, bytes);
  if (!problem.empty())
    return problem;
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    problem = Why("cannot replace", target, errno);
    ::unlink(temporary.c_str());
  }
  return problem;
}

} // namespace kelt::flow
