// Placement of code and data in the part of a program that stays resident.
//
// The linker script (dos/com.ld) puts every ".resident*" section first, and
// nothing else there: assembly files name those sections themselves, C++
// marks each function and variable that a resident handler uses.
#pragma once

#define RESIDENT_TEXT __attribute__((section(".resident.text"), noinline))
#define RESIDENT_DATA __attribute__((section(".resident.data")))

// Offsets of the image and of its resident part (from the linker script).
extern "C" char _image_base[], _resident_start[], _resident_end[];
// The part kept only when asked for lies between these two.
extern "C" char _resident_optional_end[];
