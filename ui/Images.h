// The encoder button images as XPM data.
#pragma once

extern const char* SquareGreenImg_XPM[];
extern const char* SquareImg_XPM[];
extern const char* UpImg_XPM[];
extern const char* DownImg_XPM[];
extern const char* UpBluImg_XPM[];
extern const char* DownBluImg_XPM[];
