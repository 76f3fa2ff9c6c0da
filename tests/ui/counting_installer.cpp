// An installer that works steadily: its main thread counts up in a file (a 32-bit number at the
// start of the file) every few milliseconds, so a test can see whether it advances.
//   counting_installer.exe COUNTER-FILE
// It ends by itself after a minute, so that nothing outlives a broken test for long.
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD start = GetTickCount();
    for (DWORD count = 1; GetTickCount() - start < 60000; ++count) {
        DWORD written = 0;
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        WriteFile(file, &count, sizeof(count), &written, nullptr);
        Sleep(5);
    }
    CloseHandle(file);
    return 0;
}
