#pragma once
// Replaces the program's message boxes for the life of the object: answers come from a script,
// and every box shown is recorded (text, caption, buttons and icon). Objects may nest: the inner
// one answers while it lives, then the outer one again.
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct ShownMessage {
    std::wstring text;
    std::wstring caption;
    UINT type = 0;

    UINT buttons() const { return type & MB_TYPEMASK; }
    UINT icon() const { return type & MB_ICONMASK; }
};

class ScriptedMessageBox {
public:
    // Boxes beyond the scripted answers get `fallback`.
    explicit ScriptedMessageBox(std::vector<int> answers = {}, int fallback = IDOK);
    ~ScriptedMessageBox();
    ScriptedMessageBox(const ScriptedMessageBox&) = delete;
    ScriptedMessageBox& operator=(const ScriptedMessageBox&) = delete;

    const std::vector<ShownMessage>& shown() const { return shown_; }
    // Runs `action` with the box's number (0 for the first) before each answer: the user fixing
    // what the box complains about before pressing Retry.
    void BeforeAnswer(std::function<void(size_t)> action) { beforeAnswer_ = std::move(action); }

private:
    static int Answer(const std::wstring& text, const std::wstring& caption, UINT type);

    std::deque<int> answers_;
    int fallback_;
    std::vector<ShownMessage> shown_;
    std::function<void(size_t)> beforeAnswer_;
    int (*previous_)(const std::wstring&, const std::wstring&, UINT);
    ScriptedMessageBox* previousActive_;
};
