/*
 * Builds an accessibility object for the check list on demand. AnswerAccessibilityRequest loads
 * oleacc and starts COM on first use, asks the system for its standard object for the list's
 * client area, and wraps it in CheckListAccessible. The wrapper answers child count, row names,
 * roles and row states itself from the list window. It passes every other call, IDispatch
 * included, to the standard object, of which it owns one reference. The wrapper reaches the
 * requester through LresultFromObject.
 */
#include "ui/check_list_accessible.h"

#include "framework/controls.h"
#include "ui/check_list_ctrl.h"

#include <oleacc.h>

#include <string>

namespace {

using CreateStdAccessibleObjectFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, IUnknown*);

// The library is loaded only when a screen reader asks: the wizard starts without it.
struct AccessibilityLibrary {
    // Both stay null when the library or an export is missing; Loaded then reports false and each
    // request falls back to the system's answer.
    CreateStdAccessibleObjectFn createStandard = nullptr;
    LresultFromObjectFn lresultFromObject = nullptr;

    // The module is never freed, so the two function pointers stay valid for the whole run.
    AccessibilityLibrary()
    {
        HMODULE library = LoadLibraryW(L"oleacc.dll");
        if (!library)
            return;
        createStandard = reinterpret_cast<CreateStdAccessibleObjectFn>(
            reinterpret_cast<void*>(GetProcAddress(library, "CreateStdAccessibleObject")));
        lresultFromObject = reinterpret_cast<LresultFromObjectFn>(
            reinterpret_cast<void*>(GetProcAddress(library, "LresultFromObject")));
    }
    bool Loaded() const { return createStandard && lresultFromObject; }
};

const AccessibilityLibrary& Library()
{
    // A function-local static: the load is tried once, on the first request, and its result, even
    // a failure, is kept.
    static const AccessibilityLibrary library;
    return library;
}

// Length-counted copy, so the BSTR holds exactly the string's characters; it is null only when
// allocation fails, and the caller of the accessibility method frees it.
BSTR ToBstr(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// The system's object for the list, with the rows answered here.
class CheckListAccessible : public IAccessible {
public:
    // Takes over the caller's reference to `standard`; the object starts with one reference of its
    // own, held by its creator.
    CheckListAccessible(HWND list, IAccessible* standard) : list_(list), standard_(standard) {}
    virtual ~CheckListAccessible() { standard_->Release(); }

    // The three interfaces this class implements give itself; any other interface is asked of the
    // standard object, so the caller then gets the system's object, not this one.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return standard_->QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // When the last reference goes the object deletes itself, and its destructor releases the
        // standard object.
        LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override
    {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception, argument);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        *count = list_.GetRowCount();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        // Rows are simple elements: their parent answers for them.
        *object = nullptr;
        // S_FALSE with a null object tells the client to ask this object with the row's child id;
        // any id that is not a row goes to the standard object.
        return Row(child) >= 0 ? S_FALSE : standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        int row = Row(child);
        if (row >= 0) {
            *name = ToBstr(list_.GetRowText(row));
            return S_OK;
        }
        if (IsSelf(child)) {
            // The label that precedes the list names it.
            *name = ToBstr(PrecedingLabel(list_.GetHandle()));
            return *name ? S_OK : S_FALSE;
        }
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override
    {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (Row(child) < 0 && !IsSelf(child))
            return standard_->get_accRole(child, role);
        role->vt = VT_I4;
        // The list reports as a list and each row as a list item, whatever the standard object
        // would say.
        role->lVal = IsSelf(child) ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        int row = Row(child);
        // The list's own state (Row gives -1 for CHILDID_SELF) comes from the standard object;
        // only rows are answered here.
        if (row < 0)
            return standard_->get_accState(child, state);
        state->vt = VT_I4;
        state->lVal = RowState(row);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return standard_->get_accFocus(focus); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        return standard_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override
    {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return standard_->put_accValue(child, value);
    }

private:
    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

    // The row a child identifier stands for (identifiers count rows from 1); -1 for none.
    int Row(const VARIANT& child) const
    {
        // With 3 rows, child ids 1, 2 and 3 map to rows 0, 1 and 2; 0 (self), 4 or a non-VT_I4
        // variant give -1.
        return child.vt == VT_I4 && child.lVal > 0 && child.lVal <= list_.GetRowCount() ? child.lVal - 1 : -1;
    }

    long RowState(int row) const
    {
        // Every row is selectable and focusable; the state image adds the rest, e.g. a grey
        // checked box reads as checked and unavailable, and an empty box adds nothing.
        long state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        switch (list_.GetStateImage(row)) {
        case CCheckListCtrl::kChecked:
            state |= STATE_SYSTEM_CHECKED;
            break;
        case CCheckListCtrl::kGreyChecked:
            state |= STATE_SYSTEM_CHECKED | STATE_SYSTEM_UNAVAILABLE;
            break;
        case CCheckListCtrl::kGreyUnchecked:
            state |= STATE_SYSTEM_UNAVAILABLE;
            break;
        }
        UINT shown = list_.GetRowState(row, LVIS_SELECTED | LVIS_FOCUSED);
        if (shown & LVIS_SELECTED)
            state |= STATE_SYSTEM_SELECTED;
        // A row is reported focused only while the list itself has the keyboard focus, not merely
        // because it carries the list's focus mark.
        if ((shown & LVIS_FOCUSED) && GetFocus() == list_.GetHandle())
            state |= STATE_SYSTEM_FOCUSED;
        return state;
    }

    // The window, not the page's object: a screen reader may hold this object longer.
    CListCtrl list_;
    IAccessible* standard_;
    // Starts at 1 for the creator's reference, which AnswerAccessibilityRequest drops once the
    // object is handed over.
    LONG references_ = 1;
};

} // namespace

LRESULT AnswerAccessibilityRequest(const CCheckListCtrl& list, WPARAM wParam)
{
    const AccessibilityLibrary& library = Library();
    // Handing the object over takes COM on this thread: the wizard starts without it, and keeps
    // it from the first request on.
    static const bool comReady = [] {
        // RPC_E_CHANGED_MODE means COM already runs on this thread in another apartment model, so
        // COM is still usable. The static runs this once per process.
        HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return SUCCEEDED(started) || started == RPC_E_CHANGED_MODE;
    }();
    IAccessible* standard = nullptr;
    // Any failure returns 0, which leaves the request to the list's default handling.
    if (!comReady || !library.Loaded() ||
        FAILED(library.createStandard(list.GetHandle(), OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard))))
        return 0;
    auto* accessible = new CheckListAccessible(list.GetHandle(), standard);
    LRESULT answer = library.lresultFromObject(IID_IAccessible, wParam, accessible);
    // Drops the creator's reference: from here the object lives only as long as
    // LresultFromObject's reference does, and it is deleted at once if that call took none.
    accessible->Release();
    return answer;
}
