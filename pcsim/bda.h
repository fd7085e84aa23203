// The BIOS data area at 0040:0000, named once: every access pcsim makes to it goes through BDA(field).
// Field names follow the BIOS's own; the five VORTEL reads (video_mode, columns, cur_cursor_col,
// cur_cursor_row, line_mode) carry the names its code gives them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pcsim {

struct __attribute__((packed)) BiosDataArea {
  uint16_t port_com[4];            // 00
  uint16_t port_lpt[3];            // 08
  uint16_t ebda_seg;               // 0E
  uint16_t equipment_list_flags;   // 10
  uint8_t pad1;                    // 12
  uint16_t mem_size_kb;            // 13
  uint8_t pad2;                    // 15
  uint8_t ps2_ctrl_flag;           // 16
  uint16_t kbd_flag0;              // 17: shift state, then the extended shift state
  uint8_t alt_keypad;              // 19
  uint16_t kbd_buf_head;           // 1A
  uint16_t kbd_buf_tail;           // 1C
  uint8_t kbd_buf[32];             // 1E
  uint8_t floppy_recalibration_status;  // 3E
  uint8_t floppy_motor_status;     // 3F
  uint8_t floppy_motor_counter;    // 40
  uint8_t floppy_last_status;      // 41
  uint8_t floppy_return_status[7]; // 42
  uint8_t video_mode;              // 49
  uint16_t columns;                // 4A
  uint16_t video_pagesize;         // 4C
  uint16_t video_pagestart;        // 4E
  union {                          // 50: column, then row, for each of the eight pages
    uint16_t cursor_pos[8];
    struct { uint8_t cur_cursor_col, cur_cursor_row; };
  };
  union {                          // 60: end line, then start line (bit 5 of the start: hidden)
    uint16_t cursor_type;
    struct { uint8_t cursor_end_line, cursor_start_line; };
  };
  uint8_t video_page;              // 62
  uint16_t crtc_address;           // 63
  uint8_t video_msr;               // 65
  uint8_t video_pal;               // 66
  uint32_t jump;                   // 67
  uint8_t other_6b;                // 6B
  uint32_t timer_counter;          // 6C
  uint8_t timer_rollover;          // 70
  uint8_t break_flag;              // 71
  uint16_t soft_reset_flag;        // 72
  uint8_t disk_last_status;        // 74
  uint8_t hdcount;                 // 75
  uint8_t disk_control_byte;       // 76
  uint8_t port_disk;               // 77
  uint8_t lpt_timeout[4];          // 78
  uint8_t com_timeout[4];          // 7C
  uint16_t kbd_buf_start_offset;   // 80
  uint16_t kbd_buf_end_offset;     // 82
  uint8_t video_rows;              // 84: rows on the screen less one
  uint16_t line_mode;              // 85: character height in scan lines
  uint8_t video_ctl;               // 87
  uint8_t video_switches;          // 88
  uint8_t modeset_ctl;             // 89
  uint8_t rest[0x100 - 0x8A];
};
static_assert(sizeof(BiosDataArea) == 0x100);

constexpr uint32_t kBdaBase = 0x400;

}  // namespace pcsim

// The linear address of a BIOS data area field (an array field's first element).
#define BDA(field) (::pcsim::kBdaBase + uint32_t(offsetof(::pcsim::BiosDataArea, field)))

static_assert(BDA(equipment_list_flags) == 0x410 && BDA(mem_size_kb) == 0x413 && BDA(kbd_flag0) == 0x417);
static_assert(BDA(kbd_buf_head) == 0x41A && BDA(kbd_buf) == 0x41E && BDA(video_mode) == 0x449);
static_assert(BDA(columns) == 0x44A && BDA(video_pagesize) == 0x44C && BDA(video_pagestart) == 0x44E);
static_assert(BDA(cursor_pos) == 0x450 && BDA(cur_cursor_col) == 0x450 && BDA(cur_cursor_row) == 0x451);
static_assert(BDA(cursor_end_line) == 0x460 && BDA(cursor_start_line) == 0x461 && BDA(video_page) == 0x462);
static_assert(BDA(crtc_address) == 0x463 && BDA(video_msr) == 0x465 && BDA(timer_counter) == 0x46C);
static_assert(BDA(timer_rollover) == 0x470 && BDA(kbd_buf_start_offset) == 0x480 && BDA(video_rows) == 0x484);
static_assert(BDA(line_mode) == 0x485 && BDA(video_ctl) == 0x487 && BDA(modeset_ctl) == 0x489);
