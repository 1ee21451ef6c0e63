/*
 * Maps named POSIX shared memory objects that are private to the effective user. The constructor
 * first tries to create the object exclusively with mode 0600 and falls back to opening it when it
 * already exists. It then refuses any object that another user owns or that grants group or others
 * access, sizes a new or zero-length object, rejects one smaller than asked for, and maps it
 * shared. Each failure after the open closes the descriptor before throwing.
 */
#include "ipc/sharedblock.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace ipc {

namespace {

std::string ErrorText(const std::string& name, int code, const std::string& reason) {
  std::string text = "Error creating shared memory " + name + " (" + std::to_string(code) + ")";
  if (!reason.empty()) text += ": " + reason;
  return text;
}

// Why an open block cannot be trusted, or the empty text.
std::string UnsharedReason(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return "cannot ask the system who owns it";
  if (st.st_uid != geteuid()) return "it belongs to user " + std::to_string(st.st_uid);
  // 077 covers every group and other permission bit; the mode is printed in octal from st_mode &
  // 07777, for example 0644.
  if (st.st_mode & 077) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("it grants access to other users (mode ") + mode + ")";
  }
  return {};
}

}  // namespace

SharedBlockError::SharedBlockError(const std::string& name, int code, const std::string& reason)
    : std::runtime_error(ErrorText(name, code, reason)), code_(code) {}

namespace {

void AppendPlain(std::string& object, std::string_view name) {
  // Each byte outside letters, digits, '.', '_' and '-' becomes '_', so "CartavoViewer
  // RunningTest" gives "CartavoViewer_RunningTest", and a '/' in a session value cannot add a path
  // level.
  for (const char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    object += plain ? c : '_';
  }
}

}  // namespace

std::string SharedBlock::ObjectNameOf(std::string_view name) {
  std::string object = "/cartavo-" + std::to_string(geteuid()) + "-";
  // An empty CARTAVO_SESSION is treated as unset.
  if (const char* session = std::getenv("CARTAVO_SESSION"); session && *session) {
    AppendPlain(object, session);
    object += '-';
  }
  AppendPlain(object, name);
  return object;
}

bool SharedBlock::Remove(std::string_view name) { return shm_unlink(ObjectNameOf(name).c_str()) == 0; }

SharedBlock::SharedBlock(std::string name, size_t size, Open how) : name_(std::move(name)), size_(size) {
  const std::string object = ObjectNameOf(name_);
  if (how == Open::CreateOrOpen) {
    // O_EXCL makes created_ true only for the caller that really made the object; O_CLOEXEC keeps
    // the descriptor from passing to programs started later.
    fd_ = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    created_ = fd_ >= 0;
  }
  // Reached with ExistingOnly, or when another program made the object first (EEXIST); any other
  // create error goes on to the throw with its errno.
  if (fd_ < 0 && (how == Open::ExistingOnly || errno == EEXIST)) fd_ = shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd_ < 0) throw SharedBlockError(name_, errno);
  // fail closes and forgets the descriptor before it throws, because the destructor of an object
  // whose constructor throws never runs.
  auto fail = [this](int code, const std::string& reason) {
    close(fd_);
    fd_ = -1;
    throw SharedBlockError(name_, code, reason);
  };
  if (const std::string why = UnsharedReason(fd_); !why.empty()) fail(EACCES, why);
  struct stat st {};
  if (fstat(fd_, &st) != 0) fail(errno, {});
  // A block of size 0 is one whose maker stopped between making and sizing it.
  if (created_ || st.st_size == 0) {
    if (ftruncate(fd_, static_cast<off_t>(size_)) != 0) fail(errno, {});
  } else if (static_cast<size_t>(st.st_size) < size_) {
    // A larger object is accepted, and only its first size bytes are mapped.
    fail(EINVAL, "it holds " + std::to_string(st.st_size) + " bytes, not " + std::to_string(size_));
  }
  void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) fail(errno, {});
  data_ = static_cast<uint8_t*>(p);
}

SharedBlock::~SharedBlock() {
  if (data_) munmap(data_, size_);
  if (fd_ >= 0) close(fd_);
}

std::string SharedBlock::Unshared() const { return UnsharedReason(fd_); }

}  // namespace ipc
