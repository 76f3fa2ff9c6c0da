#pragma once
// The vendor's firmware configuration interface, used to choose the boot device before a restart.
// It is reached through the hot-key device or the firmware-interface driver's device; neither is
// ours, so on a machine without them every call fails and nothing else happens.
#include <array>
#include <cstdint>
#include <string>

enum FirmwareAccess {
    FirmwareNoAccess = 0,      // nothing can reach the firmware on this system
    FirmwareViaDriver = 1,     // the driver device, 72-byte request blocks
    FirmwareNothingToDo = 2,   // every call succeeds without touching the hardware
    FirmwareViaHotKey = 3,     // the hot-key device, 24-byte register blocks
    FirmwareDriverNeeded = 4,  // the driver has to be loaded from the CD first
    FirmwareNotChosen = 99
};

// The process-wide access method; FirmwareNotChosen until ChooseFirmwareAccess runs.
int& FirmwareAccessMethod();

// Chooses the access method for an operating-system code by probing the devices, and stores it.
int ChooseFirmwareAccess(int osCode);

// What a request asks of the firmware; a write sets the boot register (285).
enum class FirmwareCall { Open, Close, WriteBootRegister };

using DriverRequest = std::array<uint8_t, 72>;
using RegisterBlock = std::array<uint8_t, 24>;

// The request block for the driver device, its first word the checksum of the whole block.
DriverRequest BuildDriverRequest(FirmwareCall call, uint32_t value = 0);
// The register block for the hot-key device.
RegisterBlock BuildRegisterBlock(FirmwareCall call, uint32_t value = 0);

bool FirmwareOpen();
bool FirmwareClose();
// Writes the boot register between an open and a close.
bool FirmwareWriteBootRegister(uint32_t value);

// Installs and starts the driver from `cdRoot` as the temporary service "fwifacesvc" (Windows XP
// to 7 only, by `osType`) and keeps the service's handle.
bool LoadFirmwareDriver(int osType, const std::wstring& cdRoot);
// Stops and deletes the kept service.
void UnloadFirmwareDriver();
// Whether a temporary driver service is held.
bool FirmwareDriverLoaded();
