// The host's interfaces for an export: scene enumeration and the core
// interface.
#pragma once

#include "host/inode.h"
#include "host/win32.h"

// The host's sets of file properties; the summary set holds the title,
// subject, author and comments the user gives the scene.
const int PROPSET_SUMMARYINFO = 0x01;

const int TREE_CONTINUE = 0;
const int TREE_IGNORECHILDREN = 1;
const int TREE_ABORT = 2;

// Scene enumeration callback; the host calls it once per node, parents
// before children, depth first.
class ITreeEnumProc {
public:
    virtual ~ITreeEnumProc() = default;
    virtual int callback(INode* node) = 0;
};

class IScene {
public:
    virtual ~IScene() = default;
    virtual int EnumTree(ITreeEnumProc* proc) = 0;
};

class ExpInterface {
public:
    virtual ~ExpInterface() = default;
    IScene* theScene = nullptr;
};

class Interface {
public:
    virtual ~Interface() = default;
    virtual Interval GetAnimRange() = 0;
    virtual INode* GetRootNode() = 0;
    // The first node of that name, or null.
    virtual INode* GetINodeByName(const MCHAR* name) = 0;
    // The host's main window.
    virtual HWND GetMAXHWnd() = 0;
    // The index of a file property of the given set, or -1 when the scene
    // has none.
    virtual int FindProperty(int PropertySet, const PROPSPEC* propspec) = 0;
    // The value of the property at idx of the set; owned by the host, valid
    // until the properties change.
    virtual const PROPVARIANT* GetPropertyVariant(int PropertySet, int idx) = 0;
};

// Centres a window over its parent.
HOST_EXPORT void CenterWindow(HWND hWndChild, HWND hWndParent);
