/*
 * Shows every message box through the replaceable call, captioned with the current application's
 * title, or with no caption when no application object exists.
 */
#include "framework/prompt.h"

#include "framework/overrides.h"
#include "framework/win_app.h"

int Prompt(const std::wstring& text, UINT type)
{
    CWinApp* app = CWinApp::Current();
    return Overrides().messageBox(text, app ? app->m_strTitle : std::wstring(), type);
}

void PromptUnexpectedError(const char* what)
{
    Prompt(Format(L"Unexpected error: %s", what), MB_OK | MB_ICONSTOP);
}
