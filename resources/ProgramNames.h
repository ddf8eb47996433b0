// The names the program's resources and windows are known by, shared by the
// resource script, the program and its tests. The resource compiler reads
// this file too: it takes the macros, and skips what only C++ can read.
#pragma once

// The icon resources, the program's icon and the fields' error picture, as
// the resource script names them: bare, since the resource compiler joins a
// quoted name to the file name before it.
#define QUANTILO_MAIN_ICON MAINICON
#define QUANTILO_ERROR_IMAGE ERRORIMAGE

#ifndef RC_INVOKED
#define QUANTILO_NAME_TEXT(name) QUANTILO_NAME_TEXT_OF(name)
#define QUANTILO_NAME_TEXT_OF(name) #name

namespace quantilo {

inline constexpr const char* kMainIconResource = QUANTILO_NAME_TEXT(QUANTILO_MAIN_ICON);
inline constexpr const char* kErrorImageResource = QUANTILO_NAME_TEXT(QUANTILO_ERROR_IMAGE);

// The program's name: the main window's caption and its icon's tip.
inline constexpr const char* kProgramName = "Quantilo";

// The main window's class.
inline constexpr const char* kMainFormClassName = "TMainForm";

}  // namespace quantilo
#endif
