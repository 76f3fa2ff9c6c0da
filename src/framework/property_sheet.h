#pragma once
// A wizard: a modal property sheet in wizard mode whose pages can be appended and removed while
// it runs. Pages are dialogs from templates by number; the sheet does not own them, and they
// must outlive its modal run. A page removed and appended again gets a new window (and runs
// OnInitDialog again) but keeps its members.
#include "framework/dialog.h"

#include <prsht.h>

#include <vector>

// The wizard's buttons, found by these identifiers in the sheet.
constexpr int ID_WIZBACK = 0x3023;
constexpr int ID_WIZNEXT = 0x3024;
constexpr int ID_WIZFINISH = 0x3025;

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId) : CDialog(templateId) {}

    // The sheet the page was last added to.
    CPropertySheet* GetSheet() const { return m_sheet; }

protected:
    // The page is about to be shown; false refuses (the sheet skips it).
    virtual bool OnSetActive() { return true; }
    // The page is about to be left; false keeps it.
    virtual bool OnKillActive() { return true; }
    // Next and Back: 0 moves to the neighbouring page, -1 stays on this one.
    virtual LRESULT OnWizardNext() { return 0; }
    virtual LRESULT OnWizardBack() { return 0; }
    // false keeps the wizard open.
    virtual bool OnWizardFinish() { return true; }
    virtual bool OnQueryCancel() { return true; }

    bool RouteNotify(NMHDR* header, LRESULT& result) override;

private:
    friend class CPropertySheet;
    HPROPSHEETPAGE CreatePageHandle();
    bool OnSheetNotify(UINT code, LRESULT& result);
    static INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CPropertySheet* m_sheet = nullptr;
};

class CPropertySheet : public CWindow {
public:
    CPropertySheet() = default;
    CPropertySheet(const CPropertySheet&) = delete;
    CPropertySheet& operator=(const CPropertySheet&) = delete;

    // Appends a page; while the wizard runs it is added to the open sheet at once.
    bool AddPage(CPropertyPage* page);
    // Removes the page at `index`; its window is destroyed, the page object stays.
    bool RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // The position of `page`, or -1 when it is not in the sheet.
    int GetPageIndex(const CPropertyPage* page) const;
    // The position of the page shown now; -1 when the wizard is not running. During a page's
    // OnSetActive this is still the page being left.
    int GetActiveIndex() const;

    // Runs the wizard: ID_WIZFINISH when it closed through Finish, IDCANCEL when through Cancel or
    // the close box, -1 when it could not be shown.
    INT_PTR DoModal(HWND parent = nullptr);

    // Sets the wizard's title. It stays when the pages change, where the platform would put
    // the new page template's caption.
    void SetTitle(const std::wstring& title);

    // Asks for the wizard buttons: PSWIZB_BACK 1, PSWIZB_NEXT 2, PSWIZB_FINISH 4 (in place of
    // Next), PSWIZB_DISABLEDFINISH 8. The request is posted and takes effect after the current
    // message.
    void SetWizardButtons(DWORD flags) { PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags)); }

private:
    friend class CPropertyPage;
    void Started(HWND window);
    // Keeps the title the pages set, and centres the sheet when it is first shown.
    static LRESULT CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR sheet);

    std::vector<CPropertyPage*> m_pages;
    std::wstring m_title;
    bool m_finished = false;
    bool m_shown = false;
};
