/*
 * Asks the person for a folder with the system's folder dialog and returns its file-system path,
 * or nothing when they cancel or any step fails. COM is started for the call only, and the Held
 * wrappers release the dialog and the chosen item before COM is stopped.
 */
#include "folder_chooser.h"

#include <shobjidl.h>
#include <windows.h>

#include "form1_facts.h"
#include "win32_names.h"

namespace vorlind {

namespace {

// A COM interface released on every path.
template <class T>
struct Held {
    T* p = nullptr;
    ~Held() {
        if (p) p->Release();
    }
};

}  // namespace

std::optional<NativeName> chooseFolderWithDialog() {
    // The dialog the system offers for a folder (Explorer's), as every Windows program asks.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::optional<NativeName> chosen;
    {
        Held<IFileOpenDialog> dialog;
        if (SUCCEEDED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IFileOpenDialog,
                                         reinterpret_cast<void**>(&dialog.p)))) {
            FILEOPENDIALOGOPTIONS options = 0;
            dialog.p->GetOptions(&options);
            // The existing options are kept; FOS_FORCEFILESYSTEM keeps out places without a
            // file-system path, for which GetDisplayName with SIGDN_FILESYSPATH would fail.
            dialog.p->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
            dialog.p->SetTitle(widen(form::kFolderChooserTitle).c_str());
            Held<IShellItem> item;
            if (SUCCEEDED(dialog.p->Show(nullptr)) && SUCCEEDED(dialog.p->GetResult(&item.p))) {
                PWSTR path = nullptr;
                if (SUCCEEDED(item.p->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                    chosen = narrow(path);
                    ::CoTaskMemFree(path);
                }
            }
        }
    }
    // Only a successful start is balanced, which includes S_FALSE when COM already ran on this
    // thread; a failed start, such as a thread in another apartment model, is left alone.
    if (SUCCEEDED(com)) ::CoUninitialize();
    return chosen;
}

}  // namespace vorlind
