#pragma once
// A named block of memory shared by the programs of one user: POSIX shared memory,
// private to its owner. The block called "Cartavo_IPC_Block" is the object
// "/cartavo-<uid>-Cartavo_IPC_Block" (in /dev/shm on Linux); ObjectNameOf gives the rule.
// A block that belongs to another user, or that grants group or others any access, is
// refused: whatever such a block holds could come from someone else.
//
// The system keeps a block after its last user ends, so a program that crashed leaves
// its blocks behind. They are simply opened again: every block says by its own time
// stamps whether its writer is alive, and the viewer starts every block it serves afresh.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ipc {

// "Error creating shared memory <name> (<system error>)", with the reason behind it when
// the block was refused rather than failing in the system.
class SharedBlockError : public std::runtime_error {
 public:
  SharedBlockError(const std::string& name, int code, const std::string& reason = {});
  int Code() const { return code_; }

 private:
  int code_;
};

class SharedBlock {
 public:
  enum class Open {
    CreateOrOpen,  // made zero-filled when missing
    ExistingOnly,  // fails with ENOENT when missing
  };
  // Maps `size` bytes of the block `name`; throws SharedBlockError when the block cannot be
  // made or mapped, is smaller than `size`, or is not private to this user.
  SharedBlock(std::string name, size_t size, Open how = Open::CreateOrOpen);
  ~SharedBlock();
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  const std::string& Name() const { return name_; }
  // True when this call made the block (it starts zero-filled).
  bool Created() const { return created_; }
  // Asks the system again whether the block is still this user's and private (the owner
  // of an open block can change underneath); the empty text when it is, else the reason.
  std::string Unshared() const;

  // The system's name of a block: "/cartavo-" + the user id + "-" + the block name, with
  // every character other than letters, digits, '.', '_' and '-' turned into '_'. With
  // CARTAVO_SESSION set, its value and a '-' come before the block name, so that separate
  // sets of the programs (tests running side by side) do not meet.
  static std::string ObjectNameOf(std::string_view name);
  // Removes the name (the memory stays while someone has it mapped); false when missing.
  static bool Remove(std::string_view name);

 private:
  std::string name_;
  size_t size_;
  int fd_ = -1;
  uint8_t* data_ = nullptr;
  bool created_ = false;
};

}  // namespace ipc
