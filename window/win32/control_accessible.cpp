/*
 * Gives Win32 controls a name and a covered-means-invisible state for assistive technologies by
 * replacing their window procedure. nameForAssistiveTechnologies swaps in listProcedure and
 * records the old procedure with the name in a map keyed by window handle. listProcedure answers a
 * WM_GETOBJECT for the client object with a ListAccessible wrapping the system's standard
 * IAccessible, and hands every message to the old procedure otherwise. On WM_NCDESTROY the entry
 * is dropped and the old procedure put back before it runs.
 */
#include "control_accessible.h"

#include <oleacc.h>

#include <map>

namespace vorlind {

namespace {

// Per window: the procedure to forward to and the name to report.
struct Subclassed {
    WNDPROC original;
    std::wstring name;
};

std::map<HWND, Subclassed>& subclassed() {
    // A function-local static exists before the first window is subclassed, whatever the order of
    // static initialisation.
    static std::map<HWND, Subclassed> lists;
    return lists;
}

// Whether a visible sibling in front of `list` covers the whole of it.
bool coveredWhole(HWND list) {
    RECT mine;
    ::GetWindowRect(list, &mine);
    // GW_HWNDPREV walks toward the top of the z-order, so only siblings in front of the list are
    // looked at.
    for (HWND w = ::GetWindow(list, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV)) {
        RECT theirs, both;
        // Hidden siblings, and ones whose rectangle cannot be read, are skipped.
        if (!::IsWindowVisible(w) || !::GetWindowRect(w, &theirs)) continue;
        ::IntersectRect(&both, &mine, &theirs);
        // Covered whole when the overlap equals the list's own rectangle: a list at
        // (0,20)-(400,300) under a sibling at (0,0)-(400,300).
        if (::EqualRect(&both, &mine)) return true;
    }
    return false;
}

// The system's IAccessible of the list, passed on but for its name and its state.
class ListAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to standard; it is released when this object's count
    // reaches zero.
    ListAccessible(IAccessible* standard, HWND list, std::wstring name)
        : standard_(standard), list_(list), name_(std::move(name)) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        // The three interfaces implemented here answer with this object; any other is asked of the
        // standard object, which answers with its own.
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return standard_->QueryInterface(id, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --count_;
        // count_ starts at 1 for the creator's reference; at zero the wrapped object's reference
        // is released and this is deleted.
        if (left == 0) {
            standard_->Release();
            delete this;
        }
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        return standard_->GetTypeInfoCount(n);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
        return standard_->GetTypeInfo(i, l, t);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l,
                                            DISPID* d) override {
        return standard_->GetIDsOfNames(r, n, c, l, d);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v,
                                     EXCEPINFO* e, UINT* a) override {
        return standard_->Invoke(d, r, l, f, p, v, e, a);
    }

    // IAccessible: the name and the state of the list itself are this program's.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // Only the list itself gets the recorded name; its items, or a child given as anything but
        // an integer, are named by the standard object.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF)
            return standard_->get_accName(child, name);
        *name = ::SysAllocString(name_.c_str());
        // A failed allocation leaves a null BSTR, reported as out of memory.
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        // The standard state is kept and only the invisible bit added, and only when the call
        // worked and returned an integer state for the list itself.
        const HRESULT got = standard_->get_accState(child, state);
        if (SUCCEEDED(got) && child.vt == VT_I4 && child.lVal == CHILDID_SELF &&
            state->vt == VT_I4 && coveredWhole(list_))
            state->lVal |= STATE_SYSTEM_INVISIBLE;
        return got;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override {
        return standard_->get_accParent(p);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override {
        return standard_->get_accChildCount(n);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** d) override {
        return standard_->get_accChild(c, d);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override {
        return standard_->get_accValue(c, v);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* d) override {
        return standard_->get_accDescription(c, d);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* r) override {
        return standard_->get_accRole(c, r);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override {
        return standard_->get_accHelp(c, h);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, long* t) override {
        return standard_->get_accHelpTopic(f, c, t);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override {
        return standard_->get_accKeyboardShortcut(c, k);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* c) override {
        return standard_->get_accFocus(c);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* c) override {
        return standard_->get_accSelection(c);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override {
        return standard_->get_accDefaultAction(c, a);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long f, VARIANT c) override {
        return standard_->accSelect(f, c);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT c) override {
        return standard_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long d, VARIANT s, VARIANT* e) override {
        return standard_->accNavigate(d, s, e);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* c) override {
        return standard_->accHitTest(x, y, c);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override {
        return standard_->accDoDefaultAction(c);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override {
        return standard_->put_accName(c, n);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override {
        return standard_->put_accValue(c, v);
    }

private:
    IAccessible* standard_;
    HWND list_;
    std::wstring name_;
    ULONG count_ = 1;
};

LRESULT CALLBACK listProcedure(HWND list, UINT message, WPARAM w, LPARAM l) {
    const auto found = subclassed().find(list);
    if (found == subclassed().end()) return ::DefWindowProcW(list, message, w, l);
    // Copied out before the entry may be erased below.
    const WNDPROC original = found->second.original;
    // Only the client object is replaced; other object ids go to the original procedure.
    if (message == WM_GETOBJECT && static_cast<LONG>(l) == OBJID_CLIENT) {
        IAccessible* standard = nullptr;
        if (SUCCEEDED(::CreateStdAccessibleObject(list, OBJID_CLIENT, __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(&standard)))) {
            auto* ours = new ListAccessible(standard, list, found->second.name);
            const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), w, ours);
            // LresultFromObject keeps its own reference to the object, so dropping the creation
            // reference leaves the client holding it.
            ours->Release();
            return result;
        }
    }
    // WM_NCDESTROY is the window's last message; after it the handle no longer belongs to this
    // window.
    if (message == WM_NCDESTROY) {
        subclassed().erase(found);
        ::SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    }
    return ::CallWindowProcW(original, list, message, w, l);
}

}  // namespace

void nameForAssistiveTechnologies(HWND list, const std::wstring& name) {
    // SetWindowLongPtrW returns the procedure it replaces, to which listProcedure forwards every
    // message.
    const auto original = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listProcedure)));
    // Keyed by the window handle, which listProcedure looks up on each message.
    subclassed()[list] = Subclassed{original, name};
}

}  // namespace vorlind
