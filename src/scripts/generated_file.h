#pragma once
// The one writer of generated files (catalogue copies, batch scripts): UTF-16LE without a
// byte-order mark, each piece its own write, opened with exclusive access. While the file cannot
// be opened the user is asked string 43 with Retry and Cancel.
#include "framework/format.h"

#include <windows.h>
#include <string>

class GeneratedFile {
public:
    enum class Mode {
        Replace,  // create always, replacing an existing file
        Append,   // open or create, keep the content, write at the end
    };

    GeneratedFile() = default;
    ~GeneratedFile();
    GeneratedFile(const GeneratedFile&) = delete;
    GeneratedFile& operator=(const GeneratedFile&) = delete;

    // False when the user gave up at the create-failure prompt; nothing was created then.
    bool Open(const std::wstring& path, Mode mode = Mode::Replace);
    // False when the piece was not written whole. Most callers go on regardless: once the file
    // exists there is nothing the user could retry.
    bool Write(const std::wstring& piece);
    template <typename... Args>
    void WriteFormat(const std::wstring& format, const Args&... args)
    {
        Write(Format(format, args...));
    }
    void Close();

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};
