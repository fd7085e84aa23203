// A memory control block: the paragraph in front of every block of the DOS memory arena.
#pragma once

#include <cstdint>

namespace pcsim {

struct __attribute__((packed)) McbHeader {
  static constexpr uint8_t kMid = 'M', kLast = 'Z';  // kLast ends a chain
  static constexpr uint16_t kFree = 0, kDos = 8;     // owners that are no program
  uint8_t type;
  uint16_t owner;          // PSP segment of the program the block belongs to
  uint16_t size;           // paragraphs, this one not counted
  uint8_t reserved[3];
  char name[8];            // the owner's program name, padded with NULs (none when it fills all eight)
  bool valid() const { return type == kMid || type == kLast; }
};
static_assert(sizeof(McbHeader) == 16);

}  // namespace pcsim
