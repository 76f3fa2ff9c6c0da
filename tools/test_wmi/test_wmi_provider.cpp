// A stand-in for WMI's administrative locator, for test prefixes only: Wine's WMI lacks some of
// the properties the installer reads. Registered in place of the locator's class, it answers
// "Select * from <class>" queries in the "WQL" language from a machine profile, an INI file named
// by the value "MachineProfile" of the class's registry key:
//
//   [Win32_ComputerSystemProduct]   one section per class: its only instance; no section, no instance
//   Name="  X100  "                 a string (quotes keep outer blanks); a missing key cannot be read
//   Flag=@int:5                     a 32-bit integer
//   Value=@null                     a null value
//   OEMStringArray=@strings:a|@null|b   an array of strings, @null an absent entry
//   Numbers=@ints:1|2               an array of integers
//   Grid=@strings2d:a|b             a two-dimensional array of strings (one row)
//   [Faults]
//   ConnectServer=1                 connecting to the namespace fails
//   ExecQuery=Win32_BIOS,...        the query of each class listed fails
//   Next=Win32_BaseBoard,...        the enumeration of each class listed fails
//   [Provider]
//   Log=C:\path\calls.log           each call is appended there as a line of UTF-8
#include <windows.h>
#include <wbemcli.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

namespace {

// DllGetClassObject serves only this class ID. Any other class gets CLASS_E_CLASSNOTAVAILABLE.
const CLSID kAdministrativeLocator = {0xcb8555cc, 0x9128, 0x11d1, {0xad, 0x9b, 0x00, 0xc0, 0x4f, 0xd8, 0xfd, 0xff}};
// Profile reads the profile path from this key under HKEY_CLASSES_ROOT. It must name the same
// class as kAdministrativeLocator, or the provider answers without a profile.
const wchar_t kClassKey[] = L"CLSID\\{CB8555CC-9128-11D1-AD9B-00C04FD8FDFF}";
// Default string that Read passes to GetPrivateProfileStringW. Getting it back means the key is
// absent, which keeps a missing key apart from a key with an empty value.
const wchar_t kMissing[] = L"\x01";

// Counts every live ComObject plus outstanding LockServer locks. DllCanUnloadNow allows unloading
// only when it is zero.
std::atomic<long> g_liveObjects{0};

// Ordinal comparison that ignores case. Passing -1 as the lengths compares up to each string's
// terminating null.
bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Splits on every separator, with no trimming. "a||b" gives "a", "" and "b", and "|a" gives "" and
// "a". A trailing separator adds no empty part ("a|" gives just "a"), and empty text gives no
// parts.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    std::wstringstream stream(text);
    std::wstring part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

class Profile {
public:
    // Reads the profile path once, when the object is built. If the key or value is missing, or is
    // not REG_SZ, path_ stays empty.
    Profile()
    {
        // One element more than the byte limit below allows to be written. The zero fill therefore
        // always leaves a terminating null, even if the stored value lacks one.
        wchar_t path[MAX_PATH + 1] = {};
        HKEY key;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            DWORD type = 0, bytes = MAX_PATH * sizeof(wchar_t);
            if (RegQueryValueExW(key, L"MachineProfile", nullptr, &type, reinterpret_cast<BYTE*>(path), &bytes) ==
                    ERROR_SUCCESS && type == REG_SZ)
                path_ = path;
            RegCloseKey(key);
        }
    }

    // Returns false when the key or its section is missing, and then value holds kMissing. The
    // profile file is read again on every call, so edits made between calls are seen.
    bool Read(const std::wstring& section, const std::wstring& key, std::wstring& value) const
    {
        std::vector<wchar_t> buffer(32768);
        GetPrivateProfileStringW(section.c_str(), key.c_str(), kMissing, buffer.data(),
                                 static_cast<DWORD>(buffer.size()), path_.c_str());
        value = buffer.data();
        // A value of exactly the sentinel text would also read as missing.
        return value != kMissing;
    }

    // Case-insensitive test for a section header. Every Results::Next call reads the file again
    // for this.
    bool HasSection(const std::wstring& section) const
    {
        std::vector<wchar_t> names(32768);
        GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), path_.c_str());
        // The section names come back as a list of null-terminated strings ending with an empty
        // one. The loop stops at that empty name.
        for (const wchar_t* name = names.data(); *name; name += wcslen(name) + 1) {
            if (EqualNoCase(name, section))
                return true;
        }
        return false;
    }

    // Whether [Faults] lists `className` for `operation`.
    bool Fails(const wchar_t* operation, const std::wstring& className) const
    {
        std::wstring listed;
        if (!Read(L"Faults", operation, listed))
            return false;
        for (const std::wstring& name : Split(listed, L',')) {
            if (EqualNoCase(name, className))
                return true;
        }
        return false;
    }

    // Re-reads [Provider] Log on each call and opens, appends to and closes the file each time.
    // Without a Log key nothing is written.
    void Log(const std::wstring& line) const
    {
        std::wstring path;
        if (!Read(L"Provider", L"Log", path))
            return;
        std::wstring text = line + L"\r\n";
        // First pass only measures the UTF-8 size. Passing the explicit length instead of -1 keeps
        // a terminating null out of both the count and the file.
        int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
        std::string utf8(bytes, '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0], bytes, nullptr,
                            nullptr);
        HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        DWORD written = 0;
        WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
        CloseHandle(file);
    }

private:
    std::wstring path_;
};

// Reference counting and QueryInterface for one interface.
template <typename Interface>
class ComObject : public Interface {
public:
    // Every object starts with one reference, owned by whoever called new. Construction and
    // destruction keep g_liveObjects in step.
    ComObject() { ++g_liveObjects; }
    virtual ~ComObject() { --g_liveObjects; }

    // Answers only IUnknown and the single interface; every other IID gets E_NOTIMPL... rather
    // E_NOINTERFACE with *out cleared.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid != IID_IUnknown && iid != __uuidof(Interface)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<Interface*>(this);
        // The caller gets its own reference, apart from the one the object was created with.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --refs_;
        // The destructor is virtual, so deleting through this base also destroys derived members
        // such as className_ and profile_.
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> refs_{1};
};

SAFEARRAY* StringArray(const std::vector<std::wstring>& entries, UINT dimensions)
{
    // The first bound is the entry count with lower bound 0. The second bound is one row and is
    // read only when dimensions is 2: "a|b" as @strings2d gives a 2 by 1 array.
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(entries.size()), 0}, {1, 0}};
    SAFEARRAY* array = SafeArrayCreate(VT_BSTR, dimensions, bounds);
    for (LONG i = 0; array && i < static_cast<LONG>(entries.size()); ++i) {
        // For a one-dimensional array only index[0] is used. For two dimensions every entry goes
        // into column 0.
        LONG index[2] = {i, 0};
        // An @null entry is never stored, so that slot keeps the array's initial empty value.
        // "a|@null|b" gives three slots with the middle one empty.
        if (entries[i] != L"@null")
            SafeArrayPutElement(array, index, SysAllocString(entries[i].c_str()));
    }
    return array;
}

SAFEARRAY* IntegerArray(const std::vector<std::wstring>& entries)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(entries.size()));
    for (LONG i = 0; array && i < static_cast<LONG>(entries.size()); ++i) {
        // Text that is not a number converts to 0 rather than failing: "1|x" gives 1 and 0.
        LONG value = _wtol(entries[i].c_str());
        SafeArrayPutElement(array, &i, &value);
    }
    return array;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix, std::wstring& rest)
{
    // The match is case-sensitive. A text shorter than the prefix compares only its own length, so
    // it never matches.
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    rest = text.substr(prefix.size());
    return true;
}

// A profile value as the variant a caller of Get receives.
void ToVariant(const std::wstring& value, VARIANT* out)
{
    // The prefixes never shadow each other. "@ints:" does not start with "@int:", and
    // "@strings2d:" does not start with "@strings:". A value with an unknown or miscased prefix,
    // such as "@INT:5", or an empty value, becomes a plain string.
    std::wstring rest;
    if (value == L"@null") {
        out->vt = VT_NULL;
    } else if (StartsWith(value, L"@int:", rest)) {
        // "@int:5" becomes VT_I4 with value 5.
        out->vt = VT_I4;
        out->lVal = _wtol(rest.c_str());
    } else if (StartsWith(value, L"@strings:", rest)) {
        out->vt = VT_ARRAY | VT_BSTR;
        out->parray = StringArray(Split(rest, L'|'), 1);
    } else if (StartsWith(value, L"@strings2d:", rest)) {
        out->vt = VT_ARRAY | VT_BSTR;
        out->parray = StringArray(Split(rest, L'|'), 2);
    } else if (StartsWith(value, L"@ints:", rest)) {
        out->vt = VT_ARRAY | VT_I4;
        out->parray = IntegerArray(Split(rest, L'|'));
    } else {
        out->vt = VT_BSTR;
        out->bstrVal = SysAllocString(value.c_str());
    }
}

class ClassObject : public ComObject<IWbemClassObject> {
public:
    explicit ClassObject(const std::wstring& className) : className_(className) {}

    // Each call is logged first, so even failing lookups show up in the log. A property absent
    // from the class's section, or a null value pointer, gives WBEM_E_NOT_FOUND.
    HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE* type, LONG* flavor) override
    {
        profile_.Log(std::wstring(L"Get ") + name);
        std::wstring text;
        if (!value || !profile_.Read(className_, name, text))
            return WBEM_E_NOT_FOUND;
        // Initialized before ToVariant fills it, because ToVariant sets only vt and one value
        // field.
        VariantInit(value);
        ToVariant(text, value);
        // No real CIM type is kept, so the type is always CIM_EMPTY and the flavor 0.
        if (type)
            *type = CIM_EMPTY;
        if (flavor)
            *flavor = 0;
        return WBEM_S_NO_ERROR;
    }

    // Of IWbemClassObject only Get is served. Each method from here to the end of the class
    // returns E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Put(LPCWSTR, LONG, VARIANT*, CIMTYPE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Delete(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR, LONG, VARIANT*, SAFEARRAY**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Next(LONG, BSTR*, VARIANT*, CIMTYPE*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndEnumeration() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetObjectText(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpawnInstance(LONG, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareTo(LONG, IWbemClassObject*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR, LONG, IWbemClassObject**, IWbemClassObject**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR, LONG, IWbemClassObject*, IWbemClassObject*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NextMethod(LONG, BSTR*, IWbemClassObject**, IWbemClassObject**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }

private:
    std::wstring className_;
    // Built with the object, so the registry path is read once per instance. The INI file itself
    // is read on every Get.
    Profile profile_;
};

// The result of one query: the class's single instance, when the profile has one.
class Results : public ComObject<IEnumWbemClassObject> {
public:
    explicit Results(const std::wstring& className) : className_(className) {}

    // The timeout argument is ignored. Each call first checks the Next fault, then hands out at
    // most one instance per Reset.
    HRESULT STDMETHODCALLTYPE Next(LONG, ULONG count, IWbemClassObject** objects, ULONG* returned) override
    {
        if (!objects || !returned)
            return WBEM_E_INVALID_PARAMETER;
        *returned = 0;
        if (profile_.Fails(L"Next", className_))
            return WBEM_E_FAILED;
        // A class with no profile section, a repeat call or a zero count ends the enumeration with
        // WBEM_S_FALSE and nothing returned.
        if (count == 0 || delivered_ || !profile_.HasSection(className_))
            return WBEM_S_FALSE;
        // The caller owns the object's initial reference.
        objects[0] = new ClassObject(className_);
        *returned = 1;
        delivered_ = true;
        // WBEM_S_FALSE here tells a caller that asked for more than one object that fewer came
        // back. A count of 10 gives one object, returned 1 and WBEM_S_FALSE.
        return count == 1 ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE Reset() override
    {
        // After a reset the next Next hands out the single instance again, if the section still
        // exists.
        delivered_ = false;
        return WBEM_S_NO_ERROR;
    }
    HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Skip(LONG, ULONG) override { return E_NOTIMPL; }

private:
    std::wstring className_;
    Profile profile_;
    bool delivered_ = false;
};

// The class a "Select * from <class>" query names.
bool QueriedClass(const std::wstring& query, std::wstring& className)
{
    // The prefix needs exactly one blank between each word, so "select *  from X" is rejected.
    // Whatever follows is taken verbatim as the class name. "select * from X where Y=1" yields the
    // class "X where Y=1", which matches no section.
    const std::wstring prefix = L"select * from ";
    // A query that is only the prefix, with no class name after it, is rejected.
    if (query.size() <= prefix.size() || !EqualNoCase(query.substr(0, prefix.size()), prefix))
        return false;
    className = query.substr(prefix.size());
    return true;
}

std::wstring Hex(LONG value)
{
    // Room for "0x" and eight hex digits plus the terminating null. %x prints the LONG as
    // unsigned, so flags of 0x30 log as "0x30".
    wchar_t text[16];
    wsprintfW(text, L"0x%x", value);
    return text;
}

class Services : public ComObject<IWbemServices> {
public:
    HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR language, const BSTR query, LONG flags, IWbemContext*,
                                        IEnumWbemClassObject** results) override
    {
        // Null BSTRs are treated as empty strings, so they can be logged and compared.
        std::wstring lang = language ? language : L"", text = query ? query : L"", className;
        // Logged before any check, so rejected queries are recorded too.
        profile_.Log(L"ExecQuery " + lang + L" " + Hex(flags) + L" " + text);
        if (!results)
            return WBEM_E_INVALID_PARAMETER;
        *results = nullptr;
        // Checks run in this order: null output, language, query form, then the configured fault.
        // Each failure leaves *results null.
        if (!EqualNoCase(lang, L"WQL"))
            return WBEM_E_INVALID_QUERY_TYPE;
        if (!QueriedClass(text, className))
            return WBEM_E_INVALID_QUERY;
        if (profile_.Fails(L"ExecQuery", className))
            return WBEM_E_FAILED;
        *results = new Results(className);
        return WBEM_S_NO_ERROR;
    }

    // Only ExecQuery is served. Each other IWbemServices method here returns E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE OpenNamespace(const BSTR, LONG, IWbemContext*, IWbemServices**,
                                            IWbemCallResult**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryObjectSink(LONG, IWbemObjectSink**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetObject(const BSTR, LONG, IWbemContext*, IWbemClassObject**,
                                        IWbemCallResult**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetObjectAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DeleteClass(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DeleteClassAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateClassEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DeleteInstance(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ExecQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ExecNotificationQuery(const BSTR, const BSTR, LONG, IWbemContext*,
                                                    IEnumWbemClassObject**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*,
                                                         IWbemObjectSink*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*,
                                         IWbemClassObject**, IWbemCallResult**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*,
                                              IWbemObjectSink*) override
    {
        return E_NOTIMPL;
    }

private:
    Profile profile_;
};

class Locator : public ComObject<IWbemLocator> {
public:
    HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR resource, const BSTR, const BSTR, const BSTR, LONG,
                                            const BSTR, IWbemContext*, IWbemServices** services) override
    {
        // A fresh Profile on each call, so a changed MachineProfile value applies to the next
        // connection.
        Profile profile;
        std::wstring name = resource ? resource : L"", fault;
        profile.Log(L"ConnectServer " + name);
        if (!services)
            return WBEM_E_INVALID_PARAMETER;
        *services = nullptr;
        // Only the root\cimv2 namespace is accepted, compared without case. User, password,
        // locale, flags and authority are ignored.
        if (!EqualNoCase(name, L"root\\cimv2"))
            return WBEM_E_INVALID_NAMESPACE;
        // Only the exact value "1" fails the connection. "0", "yes" or a missing key all connect.
        if (profile.Read(L"Faults", L"ConnectServer", fault) && fault == L"1")
            return WBEM_E_FAILED;
        *services = new Services();
        return WBEM_S_NO_ERROR;
    }
};

class Factory : public ComObject<IClassFactory> {
public:
    // Aggregation is refused. The locator is created with one reference, QueryInterface adds the
    // caller's, and Release drops the creation reference. If QueryInterface fails, that Release
    // deletes the locator.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        Locator* locator = new Locator();
        HRESULT hr = locator->QueryInterface(iid, out);
        locator->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        // Locks share the object counter, so a locked server reports it cannot unload.
        lock ? ++g_liveObjects : --g_liveObjects;
        return S_OK;
    }
};

} // namespace

// Uses the same pattern as CreateInstance: a new factory per call, with its creation reference
// released after QueryInterface.
extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (clsid != kAdministrativeLocator)
        return CLASS_E_CLASSNOTAVAILABLE;
    Factory* factory = new Factory();
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

extern "C" HRESULT WINAPI DllCanUnloadNow()
{
    // S_FALSE while any object or server lock is still counted in g_liveObjects.
    return g_liveObjects == 0 ? S_OK : S_FALSE;
}
