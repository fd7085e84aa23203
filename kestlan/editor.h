// KESTLAN NAME: the full-screen editor for the cursor file NAME.
#pragma once

// Opens NAME (a new design when it does not exist), edits it until Esc and
// gives back the exit status.  Everything on the screen and in the font is
// as before when it returns.
int run_editor(const char *name);
