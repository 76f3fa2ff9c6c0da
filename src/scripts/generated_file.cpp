#include "scripts/generated_file.h"

#include "framework/prompt.h"
#include "resources/string_ids.h"

GeneratedFile::~GeneratedFile() { Close(); }

bool GeneratedFile::Open(const std::wstring& path, Mode mode)
{
    Close();
    DWORD disposition = mode == Mode::Replace ? CREATE_ALWAYS : OPEN_ALWAYS;
    for (;;) {
        handle_ = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ != INVALID_HANDLE_VALUE)
            break;
        if (PromptString(MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDS_FILE_CREATE_FAILED, path) != IDRETRY)
            return false;
    }
    if (mode == Mode::Append)
        SetFilePointer(handle_, 0, nullptr, FILE_END);
    return true;
}

bool GeneratedFile::Write(const std::wstring& piece)
{
    if (handle_ == INVALID_HANDLE_VALUE)
        return false;
    if (piece.empty())
        return true;
    DWORD size = static_cast<DWORD>(piece.size() * sizeof(wchar_t));
    DWORD written = 0;
    return WriteFile(handle_, piece.data(), size, &written, nullptr) && written == size;
}

void GeneratedFile::Close()
{
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}
