// A save of the settings or the high-score table that failed is told to the
// player once: a short line at the foot of the main menu, the records screen
// or the send-score question, in the menus' font and colour, for a few seconds.
#pragma once

// Once per frame, after the screens have drawn (it adds to their prints).
void DrawSaveNotice();
