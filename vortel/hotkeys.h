// The keys that /K offers for the hotkey, by the names /K:name takes: the
// make code and the shift flags held with it (BIOS data area 40:17h, bits
// 0-3), as MUX_HOTKEY carries them.  The first is the default.  Plain
// data, so that the host's tests include this as the DOS program does.
#pragma once

enum {
    HOTKEY_CTRL = 0x04,
    HOTKEY_ALT = 0x08,
};

struct hotkey_choice {
    const char *name;             // the word after /K:
    const char *label;            // how the texts name the key
    unsigned char scan;                 // its make code
    unsigned char shift;                // the shift flags held with it, exactly
};

inline constexpr hotkey_choice HOTKEYS[] = {
    {"CTRLALTK", "Ctrl+Alt+K", 0x25, HOTKEY_CTRL | HOTKEY_ALT},
    {"CTRLALTJ", "Ctrl+Alt+J", 0x24, HOTKEY_CTRL | HOTKEY_ALT},
    {"CTRLALTV", "Ctrl+Alt+V", 0x2f, HOTKEY_CTRL | HOTKEY_ALT},
};
inline constexpr unsigned HOTKEY_CHOICES = sizeof HOTKEYS / sizeof HOTKEYS[0];

// The key as one word: the make code low, the shift flags high.
constexpr unsigned short hotkey_word(const hotkey_choice &k) { return (unsigned short)(k.scan | (k.shift << 8)); }
