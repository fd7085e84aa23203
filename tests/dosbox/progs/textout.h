// Buffered text output to a DOS file handle, with the few number formats
// the dump needs.
#pragma once
#include "dos/types.h"

void out_open(uint16_t handle);
void out_str(const char *s);
void out_char(char c);
void out_hex(uint32_t value, uint8_t digits);
void out_dec(uint16_t value);
void out_flush(void);
