// The part of C's stdlib.h the programs use.
#pragma once

int atoi(const char *s);
