// Stand-in for the CD's boot-order tools PRIOA.EXE, PRIOB.EXE, PRIOC.EXE and CMOSPUT.EXE (one
// program built under each name). The real tools write the first boot device into the machine's
// setup; this one only records in CDTOOLS.LOG (see cd_tool_log.h) the device its arguments
// would choose. Ends with 0 for a request it knows, 1 otherwise.
#include "cd_tool_log.h"
#include "command_line.h"

#include <cwchar>

namespace {

struct KnownRequest {
    const wchar_t* tool;
    const wchar_t* arguments;
    const wchar_t* device;
};

const KnownRequest kRequests[] = {
    {L"PRIOA.EXE", L"/C 7", L"CD drive"},         {L"PRIOA.EXE", L"/C 1", L"diskette drive"},
    {L"PRIOB.EXE", L"5", L"CD drive"},            {L"PRIOB.EXE", L"3", L"diskette drive"},
    {L"PRIOC.EXE", L"2", L"CD drive"},            {L"PRIOC.EXE", L"0", L"diskette drive"},
    {L"CMOSPUT.EXE", L"/W 29 F1", L"CD drive"},   {L"CMOSPUT.EXE", L"/W 29 F2", L"diskette drive"},
};

} // namespace

int wmain()
{
    const std::wstring tool = CdToolFileName();
    const wchar_t* arguments = ArgumentsAfterProgramName(GetCommandLineW());
    for (const KnownRequest& request : kRequests) {
        if (tool == request.tool && _wcsicmp(arguments, request.arguments) == 0) {
            AppendCdToolLog(std::wstring(L"boot device: ") + request.device);
            return 0;
        }
    }
    AppendCdToolLog(L"unknown request, boot device unchanged");
    return 1;
}
