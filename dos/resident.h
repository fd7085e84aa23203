// Placement of code and data in the part of a program that stays resident.
//
// Whole translation units become resident by being compiled into an object
// library whose name ends in "_resident" (the linker script picks up every
// section of such objects).  These markers are for single items elsewhere.
#pragma once

#define RESIDENT_TEXT __attribute__((section(".resident.text"), noinline))
#define RESIDENT_DATA __attribute__((section(".resident.data")))

// Offsets of the image and of its resident part (from the linker script).
extern "C" char _image_base[], _resident_start[], _resident_end[];
