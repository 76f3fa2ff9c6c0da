/*
 * Implements GeneratedFile on Win32 handles. Open keeps retrying through a Retry/Cancel prompt
 * until CreateFileW succeeds. Write sends each piece's raw UTF-16 bytes and chains a CRC-32 over
 * them. In ReplaceWhole mode the text goes to the path plus ".new", and Close flushes that file
 * and moves it over the real one.
 */
#include "scripts/generated_file.h"

#include "records/resume_check.h"
#include "framework/files.h"
#include "framework/prompt.h"
#include "resources/string_ids.h"

namespace {

// A file replaced whole must be replaceable: one that another program holds open is asked for
// like a file that cannot be created.
bool CanReplace(const std::wstring& path)
{
    // Opens the existing file for writing, sharing only read and delete. A program holding it in a
    // conflicting way makes this fail, while a missing file counts as replaceable.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    CloseHandle(file);
    return true;
}

} // namespace

GeneratedFile::~GeneratedFile() { Close(); }

bool GeneratedFile::Open(const std::wstring& path, Mode mode)
{
    // Closing first lets one object be reopened. A pending ReplaceWhole file is moved into place
    // by that Close.
    Close();
    DWORD disposition = mode == Mode::Append ? OPEN_ALWAYS : CREATE_ALWAYS;
    path_ = path;
    checksum_ = 0;
    pendingPath_ = mode == Mode::ReplaceWhole ? path + L".new" : std::wstring();
    const std::wstring& written = pendingPath_.empty() ? path : pendingPath_;
    for (;;) {
        // When CanReplace fails no handle is made, so the loop prompts just as it does for a
        // failed create.
        if (pendingPath_.empty() || CanReplace(path))
            handle_ = CreateFileW(written.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    // The checksum is chained before the write, so it covers the piece even if WriteFile then
    // fails.
    checksum_ = Crc32(piece, checksum_);
    DWORD written = 0;
    return WriteFile(handle_, piece.data(), size, &written, nullptr) && written == size;
}

bool GeneratedFile::Close()
{
    if (handle_ == INVALID_HANDLE_VALUE)
        return true;
    // Only ReplaceWhole flushes, so the move never puts an unflushed file in place.
    bool flushed = pendingPath_.empty() || FlushFileBuffers(handle_);
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (pendingPath_.empty())
        return true;
    bool replaced = flushed && MoveOver(pendingPath_, path_);
    if (!replaced)
        DeleteFileW(pendingPath_.c_str());
    pendingPath_.clear();
    return replaced;
}

void GeneratedFile::Discard()
{
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (!pendingPath_.empty())
        DeleteFileW(pendingPath_.c_str());
    pendingPath_.clear();
}
