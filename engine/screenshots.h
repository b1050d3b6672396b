// Screenshots off the frame path: the picture is drawn at once (as
// EngineSaveScreenshot draws it), then compressed and written by a worker
// thread while the frames go on; the bytes are those EngineSaveScreenshot
// writes for the same picture.
#pragma once

#include <string>

// False when the picture cannot be drawn or the file cannot be made.
bool EngineQueueScreenshot(const std::string& pngPath);
// Waits for every queued screenshot; false when one could not be written.
bool EngineFinishScreenshots();
