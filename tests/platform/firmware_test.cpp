#include "platform/firmware.h"

#include "platform/os_version.h"
#include "support/scripted_message_box.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The driver's checksum rule: the first word preset to 0xDEADBEEF, then r = r + (~r ^ r * b)
// over every byte, starting from 1.
std::vector<uint8_t> WithChecksum(std::vector<uint8_t> block)
{
    block[0] = 0xEF, block[1] = 0xBE, block[2] = 0xAD, block[3] = 0xDE;
    uint32_t r = 1;
    for (uint8_t b : block)
        r += ~r ^ (r * b);
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<uint8_t>(r >> (8 * i));
    return block;
}

std::vector<uint8_t> DriverBlock(uint8_t function, uint8_t reg, uint8_t regHigh, uint8_t value)
{
    std::vector<uint8_t> block(72, 0);
    block[4] = 0xB2;
    block[20] = 0x44, block[21] = function;
    block[24] = reg, block[25] = regHigh;
    block[28] = value;
    return WithChecksum(block);
}

std::vector<uint8_t> HotKeyBlock(uint8_t function, uint8_t reg, uint8_t regHigh, uint8_t value)
{
    std::vector<uint8_t> block(24, 0);
    block[1] = function;
    block[4] = reg, block[5] = regHigh;
    block[8] = value;
    return block;
}

template <size_t N>
std::vector<uint8_t> Bytes(const std::array<uint8_t, N>& block)
{
    return std::vector<uint8_t>(block.begin(), block.end());
}

bool ServiceExists(const wchar_t* name)
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceW(manager, name, SERVICE_QUERY_STATUS) : nullptr;
    if (service)
        CloseServiceHandle(service);
    if (manager)
        CloseServiceHandle(manager);
    return service != nullptr;
}

class FirmwareInterface : public ::testing::Test {
protected:
    ~FirmwareInterface() override { FirmwareAccessMethod() = FirmwareNotChosen; }
};

} // namespace

TEST(FirmwareBlocks, DriverRequestsCarryTheirChecksum)
{
    EXPECT_EQ(DriverBlock(0xF1, 0, 0, 0), Bytes(BuildDriverRequest(FirmwareCall::Open)));
    EXPECT_EQ(DriverBlock(0xF2, 0, 0, 0), Bytes(BuildDriverRequest(FirmwareCall::Close)));
    EXPECT_EQ(DriverBlock(0xF4, 0x1D, 0x01, 4), Bytes(BuildDriverRequest(FirmwareCall::WriteBootRegister, 4)));
    EXPECT_EQ(DriverBlock(0xF4, 0x1D, 0x01, 0), Bytes(BuildDriverRequest(FirmwareCall::WriteBootRegister, 0)));
}

// Worked out by hand from the rule rather than by the formula above: a zero byte b makes
// r * b = 0, so r becomes r + ~r = 0xFFFFFFFF whatever r was; every request ends in zero bytes
// (bytes 29 to 71), so its checksum, written little-endian over the seed, is FF FF FF FF.
TEST(FirmwareBlocks, KnownAnswerRequest)
{
    std::vector<uint8_t> expected(72, 0);
    const uint8_t head[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xB2, 0x00};
    std::copy(std::begin(head), std::end(head), expected.begin());
    expected[20] = 0x44, expected[21] = 0xF4;  // write-register call
    expected[24] = 0x1D, expected[25] = 0x01;  // the boot register
    expected[28] = 0x04;                       // the value written
    EXPECT_EQ(expected, Bytes(BuildDriverRequest(FirmwareCall::WriteBootRegister, 4)));
}

TEST(FirmwareBlocks, HotKeyRegisterBlocks)
{
    EXPECT_EQ(HotKeyBlock(0xF1, 0, 0, 0), Bytes(BuildRegisterBlock(FirmwareCall::Open)));
    EXPECT_EQ(HotKeyBlock(0xF2, 0, 0, 0), Bytes(BuildRegisterBlock(FirmwareCall::Close)));
    EXPECT_EQ(HotKeyBlock(0xF4, 0x1D, 0x01, 4), Bytes(BuildRegisterBlock(FirmwareCall::WriteBootRegister, 4)));
    EXPECT_EQ(HotKeyBlock(0xF4, 0x1D, 0x01, 0), Bytes(BuildRegisterBlock(FirmwareCall::WriteBootRegister, 0)));
}

// Neither the hot-key device nor the driver exists here, so every probe fails.
TEST_F(FirmwareInterface, AccessMethodByOperatingSystem)
{
    const int expected[] = {
        FirmwareNoAccess,      // Windows 3.1
        FirmwareNothingToDo,   // 95
        FirmwareNothingToDo,   // 98 without the hot-key device
        FirmwareDriverNeeded,  // NT without the driver
        FirmwareDriverNeeded,  // 2000 without the hot-key device
        FirmwareNothingToDo,   // ME without the hot-key device
        FirmwareDriverNeeded,  // XP without the hot-key device
        FirmwareDriverNeeded,  // Vista 32-bit without the hot-key device
        FirmwareNoAccess,      // Vista 64-bit
        FirmwareNoAccess,      // 7 32-bit
        FirmwareNoAccess,      // 7 64-bit
        FirmwareNoAccess,      // unknown
    };
    for (int code = OSWin31; code <= OSUnknown; ++code) {
        FirmwareAccessMethod() = FirmwareNotChosen;
        EXPECT_EQ(expected[code], ChooseFirmwareAccess(code)) << code;
        EXPECT_EQ(expected[code], FirmwareAccessMethod()) << code;
    }
}

TEST_F(FirmwareInterface, CallsSucceedOnlyWhereNothingIsToBeDone)
{
    for (int method : {FirmwareNoAccess, FirmwareViaDriver, FirmwareNothingToDo, FirmwareViaHotKey,
                       FirmwareDriverNeeded, FirmwareNotChosen}) {
        FirmwareAccessMethod() = method;
        bool expected = method == FirmwareNothingToDo;
        EXPECT_EQ(expected, FirmwareOpen()) << method;
        EXPECT_EQ(expected, FirmwareClose()) << method;
        EXPECT_EQ(expected, FirmwareWriteBootRegister(4)) << method;
    }
}

TEST_F(FirmwareInterface, Windows7HasNoAccess)
{
    ASSERT_EQ(FirmwareNoAccess, ChooseFirmwareAccess(OSWin7_64));
    EXPECT_FALSE(FirmwareOpen());
    EXPECT_FALSE(FirmwareWriteBootRegister(4));
    EXPECT_FALSE(FirmwareWriteBootRegister(0));
    EXPECT_FALSE(FirmwareClose());
}

TEST(FirmwareDriver, NotLoadedOutsideXPTo7OrWithoutTheFileOnTheCD)
{
    TempFolder cd(L"cd");
    ScriptedMessageBox boxes;
    struct Case {
        int osCode;
        bool driverOnCD;
    } cases[] = {{OSWinXP, false}, {OSWin7_64, false}, {OSWin2000, true}, {OSWinME, true}};
    for (const Case& c : cases) {
        DeleteFileW((cd / L"FWIFACE.SYS").c_str());
        if (c.driverOnCD)
            WriteFileBytes(cd / L"FWIFACE.SYS", "not a driver");

        EXPECT_FALSE(LoadFirmwareDriver(c.osCode, cd.path())) << c.osCode;
        EXPECT_FALSE(FirmwareDriverLoaded());
        EXPECT_FALSE(ServiceExists(L"fwifacesvc"));
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(FirmwareDriver, ServiceThatCannotStartIsRemovedAgain)
{
    TempFolder cd(L"cd");
    ScriptedMessageBox boxes;
    ASSERT_TRUE(WriteFileBytes(cd / L"FWIFACE.SYS", "not a driver"));

    EXPECT_FALSE(LoadFirmwareDriver(OSWinXP, cd.path()));

    EXPECT_TRUE(ServiceExists(L"fwifacesvc"));
    ASSERT_TRUE(FirmwareDriverLoaded());
    UnloadFirmwareDriver();
    EXPECT_FALSE(FirmwareDriverLoaded());
    EXPECT_FALSE(ServiceExists(L"fwifacesvc"));
    // Wine cannot start a kernel driver: the system's text for its error is shown.
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_FALSE(boxes.shown()[0].text.empty());
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONINFORMATION), boxes.shown()[0].type);
}
