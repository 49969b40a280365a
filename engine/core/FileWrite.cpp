/*
 * Writes files through raw POSIX descriptors so that the cause of a failure is still known when it
 * is reported. writeWholeFile does it in one call. CheckedFile puts a stdio stream on top, whose
 * write callback notes the first error for close() to return.
 */
#include "engine/core/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace otlak {

namespace {
std::string causeOf(int error, const char* otherwise) {
  return error ? std::strerror(error) : otherwise;
}
}  // namespace

bool writeWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + file.string() + ": " + causeOf(errno, "cannot open it");
    return false;
  }
  int failed = 0;
  for (std::size_t done = 0; done < bytes.size() && !failed;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno; treating it as a full disk also ends the loop.
    if (n <= 0)
      failed = n < 0 ? errno : ENOSPC;
    else
      done += static_cast<std::size_t>(n);
  }
  // close() is called in either case, but its error counts only when no write failed before it.
  if (::close(fd) != 0 && !failed) failed = errno ? errno : EIO;
  if (!failed) return true;
  error = "cannot write " + file.string() + ": " + causeOf(failed, "a write failed");
  return false;
}

CheckedFile::~CheckedFile() { close(); }

bool CheckedFile::open(const std::filesystem::path& file, std::string& error) {
  close();
  fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = "cannot write " + file.string() + ": " + causeOf(errno, "cannot open it");
    return false;
  }
  firstError_ = 0;
  cookie_io_functions_t io{};
  io.write = [](void* self, const char* data, std::size_t size) -> ssize_t {
    return static_cast<ssize_t>(CheckedFile::write(self, data, size));
  };
  // The stream keeps this object's address, so the object must stay in place while open. No close
  // callback is given, so fclose leaves fd_ for close() to release.
  f_ = fopencookie(this, "w", io);
  if (!f_) {
    error = "cannot write " + file.string() + ": " + causeOf(errno, "no stream");
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

long CheckedFile::write(void* self, const char* data, std::size_t size) {
  auto* f = static_cast<CheckedFile*>(self);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(f->fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!f->firstError_) f->firstError_ = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);  // short: stdio raises its error flag
}

std::string CheckedFile::close() {
  if (!f_) return {};
  // Flushing comes first because it can still call write() and set firstError_, which is read
  // below.
  const bool flushed = std::fflush(f_) == 0 && !std::ferror(f_);
  std::fclose(f_);
  f_ = nullptr;
  std::string why;
  if (!flushed || firstError_) why = causeOf(firstError_, "a write failed");
  // Data a device takes but cannot keep shows only here (a full network disk, for one).
  if (why.empty() && ::close(fd_) != 0)
    why = causeOf(errno, "close failed");
  else if (!why.empty())
    ::close(fd_);
  fd_ = -1;
  return why;
}

}  // namespace otlak
