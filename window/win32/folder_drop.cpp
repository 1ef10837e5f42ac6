/*
 * Accepts folders dragged onto a window. foldersIn reads the dragged object's CF_HDROP path list
 * and yields it only when every path is a folder. FolderDropTarget checks this once on DragEnter,
 * answers DragOver from that flag, and on Drop reads the list again and hands each folder to its
 * callback.
 */
#include "folder_drop.h"

#include <shellapi.h>

#include <string>

#include "win32_names.h"

namespace vorlind {

std::vector<NativeName> foldersIn(IDataObject* data) {
    std::vector<NativeName> folders;
    if (!data) return folders;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium))) return folders;
    auto drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal));
    if (drop) {
        // The index 0xFFFFFFFF asks for the number of paths, not a name.
        const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // The length excludes the terminating null; passing size() + 1 lets the null fall on
            // std::wstring's own terminator.
            std::wstring path(::DragQueryFileW(drop, i, nullptr, 0), L'\0');
            ::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
            const DWORD a = ::GetFileAttributesW(systemPath(narrow(path)).c_str());
            // One path that is missing or is no folder empties the whole result: two folders and a
            // file give none.
            if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) {
                folders.clear();
                break;
            }
            folders.push_back(narrow(path));
        }
        ::GlobalUnlock(medium.hGlobal);
    }
    ::ReleaseStgMedium(&medium);
    return folders;
}

HRESULT STDMETHODCALLTYPE FolderDropTarget::QueryInterface(REFIID id, void** out) {
    if (id == __uuidof(IUnknown) || id == __uuidof(IDropTarget)) {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FolderDropTarget::Release() {
    // count_ starts at 1 for whoever created the object; the object deletes itself when the last
    // reference goes.
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE FolderDropTarget::DragEnter(IDataObject* data, DWORD, POINTL,
                                                      DWORD* effect) {
    // DragOver gets no data object, so the answer is worked out here once and kept in folders_ for
    // it.
    folders_ = !foldersIn(data).empty();
    *effect = folders_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FolderDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    *effect = folders_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FolderDropTarget::DragLeave() {
    folders_ = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FolderDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    const auto folders = foldersIn(data);
    folders_ = false;
    *effect = folders.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    for (const NativeName& folder : folders) open_(folder);
    return S_OK;
}

}  // namespace vorlind
