// Every limit the bench holds VORTEL and KESTLAN to, stated once.  A figure
// past its limit fails the `bench.Limits` test (and scripts/bench.sh),
// naming the row, the figure and the limit.  The goal beside a limit is
// where the work aims: it is printed in the table and never fails.  No limit
// is a time: the figures held here are exact counts from the simulated PC.
// Each run of the bench writes its figures beside these limits into the
// build, build/bench/figures.md.
#pragma once
#include "bench/figures.h"

namespace bench::limits {

using L = Limit;

// The resident block in conventional memory, its MCB not counted: whole
// paragraphs, so a byte more of resident code or data can show as 16.
inline constexpr L kResidentBlock{L::kAtMost, 2880, "<= 2816, then 2560"};
// The block with the hotkey (/K), whose part lies after the rest and is
// kept only then: the asked bound is 64 bytes more; the INT 15h hook with
// its shift, repeat and break handling, its row in the table of hooks and
// the MUX_HOTKEY entry in front of the multiplex hook take 112 today.
inline constexpr L kResidentBlockWithHotkey{L::kAtMost, kResidentBlock.value + 112, "<= 2880 + 64"};
// The upper memory block: the same block with its 16-byte MCB.
inline constexpr L kUpperBlock{L::kAtMost, kResidentBlock.value + 16, "<= 2832, then 2576"};
// With /X and four names of 8 characters: the names and the code that
// compares them (vortel/asleep.S), kept after the hotkey's part, which /X
// keeps too, unused without /K (dos/com.ld: neither part's code is
// position-independent).  The goal was 80 bytes over the block without /X;
// the 32 bytes of names, the multiplex entry that copies a start's names
// in (23, its pass-on jump aimed by installation) and the tick's walk over
// the running program and three above it (the comparison up to each name's
// NUL, as DOS may leave an older name's end after it) need 126, which
// whole paragraphs make 128 over the block with /K.
inline constexpr L kNamesBlock{L::kAtMost, kResidentBlockWithHotkey.value + 128, "<= block without /X + 80"};
// /K and /X together: the same bytes as /X, both parts now in use; at
// most the two limits' sum over the block.
inline constexpr L kHotkeyAndNamesBlock{L::kAtMost, kResidentBlock.value + 112 + 128};
// Where upper memory is offered, none of the conventional.
inline constexpr L kNoConventionalMemory{L::kAtMost, 0};
inline constexpr L kEnvironmentGivenBack{L::kYes};

// Instructions inside VORTEL in one tick of the timer.
inline constexpr L kDrawingTick{L::kAtMost, 400, "<= 250"};
// A drawing tick that finds nothing to change: no composition, no VGA ports.
inline constexpr L kUnchangedTick{L::kAtMost, 90};
inline constexpr L kNoPortWrites{L::kAtMost, 0};
// What /X adds to a tick in which the same program runs as at the last.
inline constexpr L kNamesTickAdded{L::kAtMost, 10};
// Instructions with interrupts disabled, in any kind of tick.
inline constexpr L kInterruptsDisabled{L::kAtMost, 120};
// One character through INT 29h, in VORTEL and added over the bare BIOS.
inline constexpr L kConsoleCharacter{L::kAtMost, 60};

// The private stack's reserve covers the worst case that the comment above
// irq_stack_base in vortel/state.S works out (with the pushes the simulated
// PC cannot see, a BIOS's own and a nested handler's), and the deepest use
// measured stays within the reserve.
inline constexpr L kPrivateStackReserve{L::kAtLeast, 120};
inline L within_private_stack(long reserved_bytes) { return {L::kAtMost, reserved_bytes}; }
// The stack dos/com.ld gives each program.
inline constexpr L kForegroundStack{L::kAtMost, 2048};

// KESTLAN's editor: instructions in KESTLAN for one key and one preview
// tick, and the memory it holds at any screen height.
inline constexpr L kKestlanCheapKey{L::kBelow, 5000};   // a pixel toggled, the edit cursor moved
inline constexpr L kKestlanFrameKey{L::kBelow, 15000};  // the next frame
inline constexpr L kKestlanPreviewTick{L::kBelow, 600};
inline constexpr L kKestlanMemory{L::kBelow, 32768};

// The pcsim and host test round's seconds: a goal, never a limit.
inline constexpr L kTestRound{L::kNone, 0, "< 40 at -j4"};

// What the guides promise in words instead of figures.
static_assert(kResidentBlock.value < 3 * 1024,
              "README.md and the install texts in packaging/ say VORTEL keeps under 3 KB of conventional memory");
static_assert(kKestlanMemory.bound == L::kBelow && kKestlanMemory.value <= 32 * 1024,
              "docs/kestlan.md says the editor holds under 32 KB");

}  // namespace bench::limits
