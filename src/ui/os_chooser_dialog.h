#pragma once
// The operating-system chooser of a CD set: one radio button per operating system, a status line
// that names the CD the choice needs, and the choice left in the registry value "ReturnedOS".
// It reads the set from the registry values "OperatingSystems", "ThisOS" and "CDLabels" and
// finds the CD through "AppPath", all written by start-up.
#include "framework/dialog.h"
#include "ui/about_dialog.h"

#include <dbt.h>

#include <map>
#include <string>
#include <vector>

// Splits a list value at commas; one blank right after a comma is skipped.
std::vector<std::wstring> SplitChooserList(const std::wstring& text);

// The systems a CD set offers and the label of each one's CD.
struct OSChoiceList {
    std::vector<std::wstring> systems;  // ascending (ordinal), at most ten
    std::map<std::wstring, std::wstring> labels;
    std::wstring first;  // the first system as declared: the initial choice

    // The label of the system's CD; the system's own name when it has none.
    std::wstring LabelOf(const std::wstring& system) const;
};

// Labels pair with systems by position; systems without a label (or with an empty one) are their
// own label. Only the first ten systems as declared get a radio button.
OSChoiceList BuildOSChoiceList(const std::wstring& operatingSystems, const std::wstring& cdLabels);

struct ChooserStatus {
    std::wstring text;
    bool okEnabled = false;
};
// The status line for `chosen` while the CD of `thisOS` is in the drive: OK only for that CD.
ChooserStatus StatusForChoice(const OSChoiceList& list, const std::wstring& thisOS, const std::wstring& chosen);

// The running system's name as a CD set's lists spell it (operating-system code and bitness).
std::wstring InstalledSystemName(int osCode, const std::wstring& bitness);

// Where the radios go inside the group box, in pixels. The block of `count` radios is centred
// vertically in the group; `inset` keeps it off the group's frame and caption, and the pitch
// shrinks when the full pitch would not fit.
struct RadioMetrics {
    int left;    // from the group's left edge
    int right;   // from the group's right edge
    int height;
    int pitch;   // from one radio's top to the next one's
    int inset;   // kept free at the group's top and bottom
};
std::vector<RECT> LayoutRadios(const RECT& group, size_t count, const RadioMetrics& metrics);

// The drive letter of the lowest unit in a device-change unit mask; 0 when the mask is empty.
wchar_t DriveLetterOfUnitMask(DWORD unitMask);

class COSChooserDialog : public CDialog {
public:
    COSChooserDialog();
    ~COSChooserDialog() override;

    // Set before DoModal.
    std::wstring m_strProductTitle;   // caption and introduction
    std::wstring m_strInstalledOS;    // the running system, marked in the list
    std::wstring m_strCatalogueName;  // the catalogue's file name in the CD root
    // The chooser program lets the user change to another CD of the set; the installer itself
    // goes on only with the CD whose catalogue it has loaded.
    bool m_bFollowCDChange = false;
    // What the About box of the system menu tells.
    AboutFacts m_about;

    // Read from the registry when the dialog opens; the choice is the future "ReturnedOS".
    OSChoiceList m_list;
    std::wstring m_strThisOS;
    std::wstring m_strChosen;

protected:
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void AddAboutToSystemMenu();
    void ReadOperatingSystemSet();
    void CreateRadios();
    void PlaceRadiosAndMark();
    void SetImages();
    void ShowStatusFor(const std::wstring& name);
    void EnableChoices(bool enable);
    bool OnSysCommand(WPARAM command);
    bool OnPaintMinimised();
    void OnDeviceChange(WPARAM event, const DEV_BROADCAST_HDR* header);
    void OnMediaArrived(const std::wstring& appPath);
    std::wstring ThisOSOfCDIn(const std::wstring& appPath) const;

    HICON m_hIcon = nullptr;
    HBITMAP m_markBitmaps[2] = {};
    std::vector<HWND> m_radios;
};
