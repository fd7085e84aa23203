// How PROBE finds the snapshots that the typist (KEYS.COM) took while it
// typed: INT 2Fh with AX = C700h answers AX = 00C7h and ES:BX pointing at a
// struct typist_snapshots in the typist's segment.
#pragma once
#include "tests/dosbox/progs/snapshot.h"

enum {
    TYPIST_MUX_QUERY = 0xc700,
    TYPIST_MUX_ANSWER = 0x00c7,
    TYPIST_MAX_SNAPSHOTS = 6,
};

struct typist_snapshots {
    uint8_t count;
    struct snapshot snaps[TYPIST_MAX_SNAPSHOTS];
};
