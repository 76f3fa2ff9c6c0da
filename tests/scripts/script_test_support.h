#pragma once
// Shared by the tests of the catalogue copies and pre-boot scripts.
#include "catalogue/install_object.h"
#include "records/queue_record.h"
#include "records/start_record.h"
#include "support/every_field_item.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// The records the writers read: the temporary folder, and the custom install list of the queue.
class ScriptTest : public ::testing::Test {
protected:
    StartRecord start;
    QueueRecord queue;
};

// An expected file put together from its pieces.
inline std::wstring Join(std::initializer_list<std::wstring> parts)
{
    std::wstring joined;
    for (const std::wstring& p : parts)
        joined += p;
    return joined;
}
