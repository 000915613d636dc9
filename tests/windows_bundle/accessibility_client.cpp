// An outside UI Automation client, as a screen reader is one: it finds the running program's
// window and prints what UI Automation tells about it, one element a line, in UTF-8:
//   <depth spaces><control type> "<name>"[ focused]
// Through the flat client functions of uiautomationcore.dll (UiaNodeFromHandle, UiaNavigate,
// UiaGetPropertyValue), loaded at run time: mingw-w64 declares neither them nor IUIAutomation.
//   accessibility_client tree [max elements]    the tree under the program's window
//   accessibility_client msaa                   the window's client object through oleacc
// Exit codes: 0 done, 2 usage, 3 no window, 4 no UI Automation, 5 no element for the window.
#include <windows.h>

#include <oleacc.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

namespace {

// The window of the Win32 runner (runner/windows/win32_window.h); the view is its child.
constexpr wchar_t kRunnerClass[] = L"PICKORA_RUNNER_WIN32_WINDOW";

// From the Windows SDK's UIAutomationClient.h and UIAutomationCoreApi.h.
constexpr long kControlTypeProperty = 30003;
constexpr long kNameProperty = 30005;
constexpr long kHasKeyboardFocusProperty = 30008;
constexpr int kFirstChild = 3;
constexpr int kNextSibling = 1;
constexpr int kTreeScopeElement = 1;
constexpr int kElementModeFull = 1;

DECLARE_HANDLE(Node);
struct Condition {
    int type; // ConditionType_True
};
struct CacheRequest {
    Condition* view;
    int scope;
    long* properties;
    int propertyCount;
    long* patterns;
    int patternCount;
    int elementMode;
};
using NodeFromHandle = HRESULT(WINAPI*)(HWND, Node*);
using Navigate = HRESULT(WINAPI*)(Node, int, Condition*, CacheRequest*, SAFEARRAY**, BSTR*);
using GetPropertyValue = HRESULT(WINAPI*)(Node, long, VARIANT*);
using NodeFromVariant = HRESULT(WINAPI*)(VARIANT*, Node*);
using NodeRelease = BOOL(WINAPI*)(Node);

struct Uia {
    NodeFromHandle nodeFromHandle;
    Navigate navigate;
    GetPropertyValue property;
    NodeFromVariant nodeFromVariant;
    NodeRelease release;
};

template <typename Function> Function function(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const char* controlTypeName(long id) {
    static const char* const names[] = {
        "button",      "calendar",  "check box", "combo box",    "edit",      "hyperlink",    "image",
        "list item",   "list",      "menu",      "menu bar",     "menu item", "progress bar", "radio button",
        "scroll bar",  "slider",    "spinner",   "status bar",   "tab",       "tab item",     "text",
        "tool bar",    "tool tip",  "tree",      "tree item",    "custom",    "group",        "thumb",
        "data grid",   "data item", "document",  "split button", "window",    "pane",         "header",
        "header item", "table",     "title bar", "separator"};
    const long index = id - 50000;
    return index >= 0 && index < long(std::size(names)) ? names[index] : "unknown";
}

std::string utf8(const wchar_t* text, int length) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

HWND viewWindow() {
    HWND runner = ::FindWindowW(kRunnerClass, nullptr);
    // The view is the runner's only child window; without it the runner's own window stands in.
    HWND child = runner ? ::FindWindowExW(runner, nullptr, nullptr, nullptr) : nullptr;
    return child ? child : runner;
}

void printNode(const Uia& uia, Node node, int depth) {
    VARIANT value;
    ::VariantInit(&value);
    long type = 0;
    if (SUCCEEDED(uia.property(node, kControlTypeProperty, &value)) && value.vt == VT_I4) type = value.lVal;
    ::VariantClear(&value);
    std::string name;
    if (SUCCEEDED(uia.property(node, kNameProperty, &value)) && value.vt == VT_BSTR && value.bstrVal)
        name = utf8(value.bstrVal, int(::SysStringLen(value.bstrVal)));
    ::VariantClear(&value);
    bool focused = false;
    if (SUCCEEDED(uia.property(node, kHasKeyboardFocusProperty, &value)) && value.vt == VT_BOOL)
        focused = value.boolVal == VARIANT_TRUE;
    ::VariantClear(&value);
    std::printf("%*s%s \"%s\"%s\n", depth, "", controlTypeName(type), name.c_str(),
                focused ? " focused" : "");
}

// The element in the given direction from `node`, or null: the first element of the data the
// navigation returns is the found node.
Node step(const Uia& uia, Node node, int direction) {
    Condition all{0};
    CacheRequest request{&all, kTreeScopeElement, nullptr, 0, nullptr, 0, kElementModeFull};
    SAFEARRAY* data = nullptr;
    BSTR structure = nullptr;
    if (FAILED(uia.navigate(node, direction, &all, &request, &data, &structure)) || !data) return nullptr;
    Node found = nullptr;
    LONG index[2] = {0, 0};
    VARIANT value;
    ::VariantInit(&value);
    if (SUCCEEDED(::SafeArrayGetElement(data, index, &value))) uia.nodeFromVariant(&value, &found);
    ::VariantClear(&value);
    ::SafeArrayDestroy(data);
    ::SysFreeString(structure);
    return found;
}

// Depth first, each element's children after it; stops after `budget` elements, since a grid
// may hold thousands of cells.
void walk(const Uia& uia, Node node, int depth, int& budget) {
    printNode(uia, node, depth);
    if (--budget <= 0) return;
    for (Node child = step(uia, node, kFirstChild); child && budget > 0;) {
        walk(uia, child, depth + 1, budget);
        Node next = budget > 0 ? step(uia, child, kNextSibling) : nullptr;
        uia.release(child);
        child = next;
    }
}

int tree(int budget) {
    HWND window = viewWindow();
    if (!window) return 3;
    HMODULE module = ::LoadLibraryW(L"uiautomationcore.dll");
    if (!module) return 4;
    const Uia uia{
        function<NodeFromHandle>(module, "UiaNodeFromHandle"),
        function<Navigate>(module, "UiaNavigate"),
        function<GetPropertyValue>(module, "UiaGetPropertyValue"),
        function<NodeFromVariant>(module, "UiaHUiaNodeFromVariant"),
        function<NodeRelease>(module, "UiaNodeRelease"),
    };
    if (!uia.nodeFromHandle || !uia.navigate || !uia.property || !uia.nodeFromVariant || !uia.release)
        return 4;
    Node root = nullptr;
    const HRESULT result = uia.nodeFromHandle(window, &root);
    if (FAILED(result) || !root) {
        std::printf("no element: 0x%08lx\n", static_cast<unsigned long>(result));
        return 5;
    }
    walk(uia, root, 0, budget);
    uia.release(root);
    std::fflush(stdout);
    return 0;
}

// What an older (MSAA) client gets: the toolkit answers only UI Automation's requests, so the
// system's standard proxy stands in for the window's client area.
int msaa() {
    HWND window = viewWindow();
    if (!window) return 3;
    IAccessible* accessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&accessible))) ||
        !accessible)
        return 5;
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    ::VariantInit(&role);
    long children = 0;
    accessible->get_accRole(self, &role);
    accessible->get_accChildCount(&children);
    std::printf("role %ld, %ld children\n", role.vt == VT_I4 ? role.lVal : -1L, children);
    ::VariantClear(&role);
    accessible->Release();
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring command = argv[1];
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    int status = 2;
    if (command == L"tree") status = tree(argc > 2 ? _wtoi(argv[2]) : 400);
    if (command == L"msaa") status = msaa();
    std::fflush(stdout);
    ::CoUninitialize();
    return status;
}
