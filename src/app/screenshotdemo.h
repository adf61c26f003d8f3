#pragma once

namespace tw {

class TfrmMain;

// Only when TIDEWICK_SCREENSHOT names a PNG file (scripts/screenshot.sh sets it):
// once the window is up, checks the "C:\" row of the drive cleaner, runs a
// search with its closing box answered, checks a few findings, saves a picture of the window to that
// file and closes the window.
// When TIDEWICK_SCREENSHOT_DIR names a folder (scripts/manual-screenshots.sh):
// opens every tool in turn, runs its search or listing where it has one, and
// saves a picture of each into that folder, then of the settings dialog's tabs
// and the About dialog, and closes the window. Boxes that offer a choice get
// the cautious answer, so nothing is deleted.
// Without either variable it does nothing.
void ScheduleScreenshotDemo(TfrmMain& window);

} // namespace tw
