/*
 * Reads the machine's identity from WMI through a chain of queries, each taking the first object
 * of one class and copying some of its properties into a MachineIdentity. COM is initialized for
 * the thread, process security is set, and the locator connects to "root\cimv2". Product, BIOS,
 * baseboard and OEM strings are then read in that order, stopping at the first failure, and the
 * OEM strings are finally parsed into the region tag. RAII wrappers release every interface,
 * VARIANT and BSTR before COM is uninitialized. Fail shows a message and returns false, so callers
 * can return its result directly.
 */
#include "platform/machine_identity.h"

#include "framework/prompt.h"

#include <windows.h>
#include <wbemcli.h>

namespace {

// {CB8555CC-9128-11D1-AD9B-00C04FD8FDFF}: the administrative locator, which needs no proxy
// security set on the services it hands out.
const CLSID kAdministrativeLocator = {0xcb8555cc, 0x9128, 0x11d1, {0xad, 0x9b, 0x00, 0xc0, 0x4f, 0xd8, 0xfd, 0xff}};
// OEM strings are cut to one less than this many characters before parsing.
const size_t kOEMStringBuffer = 5000;

// Owns one COM interface pointer.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef()
    {
        if (p_)
            p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T** put() { return &p_; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }

private:
    T* p_ = nullptr;
};

class Variant {
public:
    Variant() { VariantInit(&v_); }
    ~Variant() { VariantClear(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* put() { return &v_; }
    const VARIANT& get() const { return v_; }
    // Any value but a non-null string gives empty text, so an empty string and a missing or
    // non-string value look alike.
    std::wstring text() const { return v_.vt == VT_BSTR && v_.bstrVal ? std::wstring(v_.bstrVal) : std::wstring(); }

private:
    VARIANT v_;
};

class Bstr {
public:
    // Temporaries built in a call's arguments live to the end of that full expression, so they
    // outlast the call using them.
    explicit Bstr(const wchar_t* text) : b_(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return b_; }

private:
    BSTR b_;
};

bool Fail(const wchar_t* text)
{
    Prompt(text, MB_OK);
    return false;
}

std::wstring Trim(const std::wstring& text, const wchar_t* blanks)
{
    // An empty or all-blank text gives an empty result; otherwise both ends are cut, so "  ab "
    // becomes "ab".
    size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::wstring TrimWhiteSpace(const std::wstring& text) { return Trim(text, L" \t\r\n\v\f"); }
std::wstring TrimSpaces(const std::wstring& text) { return Trim(text, L" "); }

// The error texts of one query: running it, and finding its first object.
struct QueryErrors {
    const wchar_t* execute;
    const wchar_t* enumerate;
};

bool FirstObject(IWbemServices* services, const wchar_t* wql, const QueryErrors& errors,
                 ComRef<IWbemClassObject>& object)
{
    ComRef<IEnumWbemClassObject> results;
    // Returning immediately makes the query semi-synchronous; Next then waits without limit for
    // the first object.
    if (FAILED(services->ExecQuery(Bstr(L"WQL"), Bstr(wql), WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, results.put())))
        return Fail(errors.execute);
    ULONG returned = 0;
    // A query that matches nothing returns zero objects and is reported with the enumeration text.
    if (FAILED(results->Next(WBEM_INFINITE, 1, object.put(), &returned)) || returned == 0)
        return Fail(errors.enumerate);
    return true;
}

// Reads a property as text (empty when it is not a string); the error text is shown when the
// property cannot be read.
bool ReadText(IWbemClassObject* object, const wchar_t* name, const wchar_t* error, std::wstring* text = nullptr)
{
    Variant value;
    if (FAILED(object->Get(name, 0, value.put(), nullptr, nullptr)))
        return Fail(error);
    // A null target only checks that the property can be read.
    if (text)
        *text = value.text();
    return true;
}

bool ReadProduct(IWbemServices* services, MachineIdentity& identity)
{
    ComRef<IWbemClassObject> product;
    if (!FirstObject(services, L"Select * from Win32_ComputerSystemProduct",
                     {L"Could not execute Query", L"Could not Enumerate"}, product))
        return false;
    // The values reach identity only after every read succeeds, so a failed read leaves these
    // fields untouched.
    std::wstring name, vendor, version;
    // The UUID, serial number, caption and description must be readable but are not used.
    const struct {
        const wchar_t* property;
        std::wstring* text;
    } reads[] = {{L"UUID", nullptr},    {L"IdentifyingNumber", nullptr}, {L"Name", &name},
                 {L"Vendor", &vendor},  {L"Version", &version},         {L"Caption", nullptr},
                 {L"Description", nullptr}, {L"Name", &name}};
    for (const auto& read : reads) {
        if (!ReadText(product.get(), read.property, L"Could not Get Value", read.text))
            return false;
    }
    identity.productName = TrimWhiteSpace(name);
    identity.vendor = TrimWhiteSpace(vendor);
    identity.version = TrimWhiteSpace(version);
    identity.versionTag = VersionTag(identity.version);
    return true;
}

// Only that the firmware record can be read matters.
bool ReadBios(IWbemServices* services)
{
    ComRef<IWbemClassObject> bios;
    return FirstObject(services, L"Select * from Win32_BIOS",
                       {L"Could not execute Query to get type 0 of DMI String", L"Could not Enumerate"}, bios) &&
           ReadText(bios.get(), L"SMBIOSBIOSVersion", L"Could not get Bios Version") &&
           ReadText(bios.get(), L"Manufacturer", L"Could not get Bios Manufacturer") &&
           ReadText(bios.get(), L"ReleaseDate", L"Could not get Bios Date");
}

bool ReadBaseBoard(IWbemServices* services, MachineIdentity& identity)
{
    ComRef<IWbemClassObject> board;
    // Unlike the product fields, the board product is stored untrimmed and at once, so it stays
    // set even when a later step fails.
    return FirstObject(services, L"Select * from Win32_BaseBoard",
                       {L"Could not execute Query to get type 2 of DMI String", L"Could not Enumerate"}, board) &&
           ReadText(board.get(), L"Product", L"Could not get Product info from type 2", &identity.baseboardProduct);
}

// Appends the non-null entries of a one-dimensional string array.
bool AppendStrings(SAFEARRAY* array, std::vector<std::wstring>& strings)
{
    LONG lower = 0, upper = -1;
    BSTR* data = nullptr;
    if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper)) ||
        FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data))))
        return false;
    // data addresses the element at the lower bound, so offsets 0 to upper − lower cover every
    // element; an empty array, with upper below lower, adds nothing.
    for (LONG i = 0; i <= upper - lower; ++i) {
        if (data[i])
            strings.push_back(data[i]);
    }
    SafeArrayUnaccessData(array);
    return true;
}

bool ReadOEMStrings(IWbemServices* services, MachineIdentity& identity)
{
    ComRef<IWbemClassObject> system;
    if (!FirstObject(services, L"Select * from Win32_ComputerSystem",
                     {L"Could not execute Query", L"Could not Enumerate Win32_ComputerSystem"}, system))
        return false;
    Variant value;
    if (FAILED(system->Get(L"OEMStringArray", 0, value.put(), nullptr, nullptr)))
        return Fail(L"Could not Get Value OEMStringArray");
    VARTYPE type = value.get().vt;
    // A non-array and an array of the wrong element type get different texts; only a BSTR array
    // goes on.
    if (!(type & VT_ARRAY))
        return Fail(L"OEMStringArray is Not Array");
    if (type != (VT_ARRAY | VT_BSTR))
        return Fail(L"OEMStringArray Array Type Mismatch");
    // Strings are appended after any already in identity.oemStrings.
    if (!AppendStrings(value.get().parray, identity.oemStrings))
        return Fail(L"error in accessing data OEMStringArray");
    return true;
}

bool ReadIdentity(MachineIdentity& identity)
{
    ComRef<IWbemLocator> locator;
    ComRef<IWbemServices> services;
    // Failures here show no message; the result is simply false.
    if (FAILED(CoCreateInstance(kAdministrativeLocator, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                IID_IWbemLocator, reinterpret_cast<void**>(locator.put()))) ||
        FAILED(locator->ConnectServer(Bstr(L"root\\cimv2"), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      services.put())))
        return false;
    return ReadProduct(services.get(), identity) && ReadBios(services.get()) &&
           ReadBaseBoard(services.get(), identity) && ReadOEMStrings(services.get(), identity);
}

// Security set by an earlier query of this process is already what the query needs.
bool InitializeSecurity()
{
    HRESULT hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    return SUCCEEDED(hr) || hr == RPC_E_TOO_LATE;
}

bool QueryAndParse(MachineIdentity& identity)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return Fail(L"COM initialization failed");
    // ReadIdentity's interfaces are all released when it returns, before CoUninitialize runs.
    bool read = InitializeSecurity() ? ReadIdentity(identity) : Fail(L"Security initialization failed");
    CoUninitialize();
    // Parsing runs only after a full read, and its result becomes the overall result.
    return read && ParseOEMStrings(identity.oemStrings, identity.oemTag);
}

} // namespace

bool QueryMachineIdentity(MachineIdentity& identity)
{
    return QueryAndParse(identity);
}

std::wstring VersionTag(const std::wstring& version)
{
    std::wstring trimmed = TrimWhiteSpace(version);
    size_t dash = trimmed.find(L'-');
    // No dash, or a dash in first place, returns the whole trimmed text; "  AB-12 " trims to
    // "AB-12", the dash is at index 2, and the result is "B".
    if (dash == std::wstring::npos || dash == 0)
        return trimmed;
    return trimmed.substr(dash - 1, 1);
}

bool ParseOEMStrings(const std::vector<std::wstring>& oemStrings, std::wstring& oemTag)
{
    for (const std::wstring& oemString : oemStrings) {
        // Only the first '%' is replaced; any later one stays part of the text.
        std::wstring text = oemString.substr(0, kOEMStringBuffer - 1);
        size_t percent = text.find(L'%');
        if (percent != std::wstring::npos)
            text[percent] = L',';
        size_t firstComma = text.find(L',');
        if (firstComma == std::wstring::npos)
            continue;
        size_t secondComma = text.find(L',', firstComma + 1);
        if (secondComma == std::wstring::npos)
            continue;
        // With no comma after the third field, find gives npos and substr runs to the end.
        // Example: "A%B,CD1E,F" becomes "A,B,CD1E,F", the third field is "CD1E" and the tag is
        // "1"; a field shorter than three characters clears the tag.
        std::wstring third = TrimSpaces(text.substr(secondComma + 1, text.find(L',', secondComma + 1) - secondComma - 1));
        oemTag = third.size() >= 3 ? third.substr(2, 1) : std::wstring();
    }
    return !oemStrings.empty();
}
