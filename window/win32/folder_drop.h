#pragma once

#include <ole2.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "file_system.h"

namespace vorlind {

// The folders a dragged object carries, when it carries nothing else: what Explorer drags, as a
// list of paths (CF_HDROP). Anything else, or any path that is no folder: none.
std::vector<NativeName> foldersIn(IDataObject* data);

// A window's answer to what is dragged over it: folders are taken, each handed to `open`, and
// anything else is refused with the no-drop cursor.
class FolderDropTarget final : public IDropTarget {
public:
    using Open = std::function<void(const NativeName& folder)>;
    explicit FolderDropTarget(Open open) : open_(std::move(open)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at,
                                   DWORD* effect) override;

private:
    Open open_;
    ULONG count_ = 1;
    bool folders_ = false;  // what the drag in progress carries
};

}  // namespace vorlind
