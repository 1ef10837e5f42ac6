#pragma once

#include <windows.h>

#include <string>

namespace vorlind {

// What assistive technologies are told of a control: its name (a list box or an edit has none of
// its own without a label beside it), and that it is not showing while a control in front of it
// covers it whole (the log, under the description until a run). Everything else is the system's
// own account of the control, which this passes on.
void nameForAssistiveTechnologies(HWND control, const std::wstring& name);

}  // namespace vorlind
