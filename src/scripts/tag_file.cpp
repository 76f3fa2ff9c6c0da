#include "scripts/tag_file.h"

#include "scripts/generated_file.h"

bool WriteTagFile(const std::wstring& path)
{
    // The tag's bytes 31 30 00 00 ("10" and two zero bytes) as the two UTF-16LE units the file
    // writer takes.
    static const std::wstring kTagUnits = {static_cast<wchar_t>(0x3031), L'\0'};
    GeneratedFile tag;
    return tag.Open(path) && tag.Write(kTagUnits);
}
