#pragma once
// Folder trees and whole files on disk: the installers' work copies are made and removed with
// these, and the small files the program reads are read whole.
#include <string>

// Reads the whole file as UTF-16LE text without a byte-order mark; the text ends at the first NUL
// character, and an odd last byte is dropped. False when the file cannot be opened.
bool ReadUtf16File(const std::wstring& path, std::wstring& text);

// Removes `folder` with everything below it, read-only entries included. Entries that cannot be
// removed are passed over; the result says whether the folder itself is gone. A linked folder
// (junction or symbolic link) inside is removed as a link: what it points at is left alone.
bool DeleteTree(const std::wstring& folder);

// Removes the top folder of `relativePath` (its first component) under `baseFolder`. A path that
// could lead elsewhere (a drive, a share, or a "." or ".." part) removes nothing: false.
bool DeleteTopFolder(const std::wstring& relativePath, const std::wstring& baseFolder);

// Copies the folder `sourceRoot`\`relativePath` with everything below it to
// `destinationRoot`\`relativePath`, creating the folders on the way and replacing existing files
// (read-only ones too). A relative path that could lead out of the roots copies nothing. False when a folder cannot be created, a file cannot be copied or the
// source folder cannot be read.
bool CopyTree(const std::wstring& relativePath, const std::wstring& sourceRoot, const std::wstring& destinationRoot);
