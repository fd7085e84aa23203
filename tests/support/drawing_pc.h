// The draw tests' fixture: a PC whose write watch lets drawing through
// (Watch::kDrawing) and that, when it goes, fails the test for any other
// write, so no test can forget that check. A test that makes one machine a
// case declares it in the case's scope, after the case's SCOPED_TRACE, which
// then names the case in that failure too.
#pragma once

#include <cstdint>

#include "support/pc.h"

namespace vk {

class DrawingPc : public Pc {
 public:
  DrawingPc() : Pc(Watch::kDrawing) {}
  ~DrawingPc() { expect_no_stray_writes(); }

  // `ch` in colour `attr` at row, col, VORTEL installed and its cursor drawn
  // over the character there: where most draw tests start.
  void install_over(int row, int col, uint8_t ch, uint8_t attr = 0x07) {
    m().set_cell(row, col, ch, attr);
    install();
    draw_at(row, col);
  }
};

}  // namespace vk
