/*
 * Keeps this program's own tag block and reads the tags of other programs. Register makes the tag
 * and Poll keeps its stamp fresh. Other programs open a tag only when it already exists, count it
 * as live while its stamp is within a second of their own clock, and ask its owner forward by
 * setting the front byte, which the owner's next Poll clears and reports to FocusRequestHandler.
 */
#include "ipc/programtag.h"

#include <cmath>

#include "common/binary.h"
#include "common/text1252.h"

namespace ipc {

namespace {

std::unique_ptr<SharedBlock> OpenTag(const std::filesystem::path& program) {
  try {
    return std::make_unique<SharedBlock>(TagBlockName(program), kTagSize, SharedBlock::Open::ExistingOnly);
  } catch (const SharedBlockError&) {
    return nullptr;  // no tag (or none we may trust): the program is not running
  }
}

}  // namespace

std::string TagBlockName(const std::filesystem::path& program) {
  // Only the file name counts, so copies of one program kept in different folders share one tag.
  return "CRV_SM_TAG_" + common::UpperAscii(program.filename().string());
}

RunningProgramTag::~RunningProgramTag() = default;

void RunningProgramTag::Register(const std::filesystem::path& ownProgram) {
  own_ = std::make_unique<SharedBlock>(TagBlockName(ownProgram), kTagSize);
  uint8_t* p = own_->Data();
  common::WriteShortString(p + kTagPathOffset, kTagPathCapacity, ownProgram.string());
  common::WriteF64LE(p + kTagStampOffset, clock_());
  // A front request left behind by a run that crashed is dropped when the tag is registered.
  p[kTagFrontOffset] = 0;
}

bool RunningProgramTag::Poll() {
  if (!own_) return false;
  uint8_t* p = own_->Data();
  common::WriteF64LE(p + kTagStampOffset, clock_());
  if (p[kTagFrontOffset] == 0) return false;
  p[kTagFrontOffset] = 0;
  return true;
}

void RunningProgramTag::Close() {
  if (!own_) return;
  common::WriteF64LE(own_->Data() + kTagStampOffset, 0);
  own_.reset();
}

bool RunningProgramTag::Alive(const uint8_t* tag) const {
  const double stamp = common::ReadF64LE(tag + kTagStampOffset);
  // A stamp more than a second in the future reads as not alive as well, and so does a NaN or
  // infinite stamp.
  return std::isfinite(stamp) && std::fabs(stamp - clock_()) < kOneSecond;
}

bool RunningProgramTag::IsProgramRunning(const std::filesystem::path& program) const {
  const auto tag = OpenTag(program);
  return tag && Alive(tag->Data());
}

void RunningProgramTag::RequestFront(const std::filesystem::path& program) const {
  if (const auto tag = OpenTag(program)) tag->Data()[kTagFrontOffset] = 1;
}

bool RunningProgramTag::RunOrActivate(const std::filesystem::path& program, const ProgramStarter& start) const {
  if (const auto tag = OpenTag(program); tag && Alive(tag->Data())) {
    tag->Data()[kTagFrontOffset] = 1;
    return true;
  }
  // The starter's result is ignored: false means only that no running copy was found.
  start(program);
  return false;
}

bool FocusRequestHandler::Tick() {
  if (!tag_.Poll()) return false;
  comeToFront_();
  return true;
}

}  // namespace ipc
