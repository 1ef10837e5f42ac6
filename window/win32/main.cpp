#include <windows.h>

#include "form1.h"
#include "win32_program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    vorlind::Win32Program program;
    vorlind::Form1 form(program);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.takeKey(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
