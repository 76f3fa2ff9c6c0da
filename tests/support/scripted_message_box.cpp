/*
 * Swaps the program's message-box override for the static Answer, which forwards to the innermost
 * live object through g_active; each object restores the override and the active object it
 * replaced.
 */
#include "support/scripted_message_box.h"

#include "framework/overrides.h"

namespace {
ScriptedMessageBox* g_active = nullptr;
}

ScriptedMessageBox::ScriptedMessageBox(std::vector<int> answers, int fallback)
    : answers_(answers.begin(), answers.end()), fallback_(fallback), previous_(Overrides().messageBox),
      previousActive_(g_active)
{
    g_active = this;
    Overrides().messageBox = &ScriptedMessageBox::Answer;
}

ScriptedMessageBox::~ScriptedMessageBox()
{
    Overrides().messageBox = previous_;
    g_active = previousActive_;
}

int ScriptedMessageBox::Answer(const std::wstring& text, const std::wstring& caption, UINT type)
{
    // The box is recorded before the BeforeAnswer action runs, so the action's index already names
    // it in shown().
    g_active->shown_.push_back({text, caption, type});
    if (g_active->beforeAnswer_)
        g_active->beforeAnswer_(g_active->shown_.size() - 1);
    if (g_active->answers_.empty())
        return g_active->fallback_;
    int answer = g_active->answers_.front();
    g_active->answers_.pop_front();
    return answer;
}
