#pragma once
// Shared by the tests of the catalogue copies and pre-boot scripts.
#include "catalogue/install_object.h"
#include "records/queue_record.h"
#include "records/start_record.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

// The records the writers read: the temporary folder, and the custom install list of the queue.
class ScriptTest : public ::testing::Test {
protected:
    StartRecord start;
    QueueRecord queue;
};

inline CInstallObject& AddItem(CInstallObjectArray& catalogue, const std::function<void(CInstallObject&)>& fill)
{
    auto item = std::make_unique<CInstallObject>();
    fill(*item);
    CInstallObject& added = *item;
    catalogue.Add(std::move(item));
    return added;
}

// An expected file put together from its pieces.
inline std::wstring Join(std::initializer_list<std::wstring> parts)
{
    std::wstring joined;
    for (const std::wstring& p : parts)
        joined += p;
    return joined;
}

// A generated file as text, for readable failure messages; empty when odd-sized or missing.
inline std::wstring Utf16Text(const std::string& bytes)
{
    std::wstring text;
    if (bytes.size() % 2 != 0)
        return text;
    for (size_t i = 0; i < bytes.size(); i += 2)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}
