#pragma once
// A file share as Wine plays one: "\\server\share" is the prefix's folder dosdevices/unc/server/
// share, made here; a drive letter of the network kind can be mapped onto it for the life of
// the object.
#include <map>
#include <string>

class NetworkShare {
public:
    NetworkShare();
    ~NetworkShare();
    NetworkShare(const NetworkShare&) = delete;
    NetworkShare& operator=(const NetworkShare&) = delete;

    // "\\server\share"
    static std::wstring UncRoot();
    // Maps `letter` onto the share; its root ("N:") on success, empty when it failed.
    std::wstring MapDrive(wchar_t letter);

private:
    wchar_t mapped_ = 0;
};

// What a folder holds: each file's path below it with its bytes, and each folder's path (ending
// in a backslash) with nothing.
std::map<std::wstring, std::string> FolderSnapshot(const std::wstring& folder);
// Sets or clears the read-only attribute of the folder, everything in it and below it.
void SetTreeReadOnly(const std::wstring& folder, bool readOnly);
