#pragma once
// The one writer of generated files (catalogue copies, batch scripts): UTF-16LE without a
// byte-order mark, each piece its own write, opened with exclusive access. While the file cannot
// be opened the user is asked string 43 with Retry and Cancel.
#include "framework/format.h"

#include <windows.h>

#include <cstdint>
#include <string>

class GeneratedFile {
public:
    enum class Mode {
        Replace,  // create always, replacing an existing file
        Append,   // open or create, keep the content, write at the end
        // For files a resume reads back: written under a temporary name beside the file, flushed,
        // and put in place of the old file in one step at Close, so that a write cut short (power
        // loss) leaves the old file whole, never a mixture of old and new.
        ReplaceWhole,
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
    // The CRC-32 of every piece written since Open (see records/resume_check.h).
    uint32_t Checksum() const { return checksum_; }
    template <typename... Args>
    void WriteFormat(const std::wstring& format, const Args&... args)
    {
        Write(Format(format, args...));
    }
    // Ends the file; in ReplaceWhole mode puts it in place. False when that failed (the old file
    // is then as it was).
    bool Close();
    // ReplaceWhole mode: drops what was written; the old file stays as it was.
    void Discard();

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::wstring path_;
    std::wstring pendingPath_;  // ReplaceWhole: the temporary name being written
    uint32_t checksum_ = 0;
};
