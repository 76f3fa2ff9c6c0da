// Stands in for the pre-boot environment's step counter when tests run the generated scripts:
// "-chkn 1" exits with the stored number, "-setn 1 N" stores N, "-rstn 1 0" stores 0.
// The number lives in stepc.dat beside the program.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring StorePath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring store = path;
    return store.substr(0, store.find_last_of(L'\\') + 1) + L"stepc.dat";
}

int ReadStored()
{
    int value = 0;
    if (FILE* f = _wfopen(StorePath().c_str(), L"r")) {
        if (fscanf(f, "%d", &value) != 1)
            value = 0;
        fclose(f);
    }
    return value;
}

void Store(int value)
{
    if (FILE* f = _wfopen(StorePath().c_str(), L"w")) {
        fprintf(f, "%d", value);
        fclose(f);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 255;
    std::wstring command = argv[1];
    if (command == L"-chkn")
        return ReadStored();
    if (command == L"-setn" && argc >= 4) {
        Store(_wtoi(argv[3]));
        return 0;
    }
    if (command == L"-rstn") {
        Store(0);
        return 0;
    }
    return 255;
}
