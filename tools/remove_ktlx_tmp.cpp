// The CD's clean-up tool. "RemoveKtlxTmp.exe i" removes what the system install runs left of their
// work folder "c:\KTLXTMP", read-only files included. Exit code: 0 when the folder is gone (or was
// never there), 1 when something could not be removed, 2 for any other argument (nothing touched).
#include "engine/file_tree.h"
#include "framework/text.h"

#include <windows.h>

#include <string>

namespace {
const wchar_t kWorkFolder[] = L"c:\\KTLXTMP";
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    std::wstring argument = commandLine ? commandLine : L"";
    argument.erase(0, argument.find_first_not_of(L" \t"));
    argument.erase(argument.find_last_not_of(L" \t") + 1);
    if (!EqualNoCase(argument, L"i"))
        return 2;
    if (GetFileAttributesW(kWorkFolder) == INVALID_FILE_ATTRIBUTES)
        return 0;
    return DeleteTree(kWorkFolder) ? 0 : 1;
}
