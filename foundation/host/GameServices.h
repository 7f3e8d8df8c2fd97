#pragma once

#include <cstdint>

// The game's settings, paths and clock, answered by the main system. Texts
// are code page 932 and stay valid while the main system lives.

// The start ini file as read at start-up.
class IFennIni {
public:
    virtual int GetIniFileVersion() = 0;
    virtual const char* GetGameName() = 0;
    virtual const char* GetRegName() = 0;
    // The compiled script's file name.
    virtual const char* GetCodeName() = 0;
    virtual const char* GetDLLFolder() = 0;
    // The index-th LoadDLL entry; null outside the list.
    virtual const char* GetLoadDLL(int index) = 0;
    // The save folder's name below the save root.
    virtual const char* GetSaveFolder() = 0;
    virtual bool UseJoypad() = 0;
    virtual ~IFennIni() = default;
};

class IFennIni2 : public IFennIni {
public:
    virtual int GetViewWidth() = 0;
    virtual int GetViewHeight() = 0;
    virtual int GetSubViewWidth() = 0;
    virtual int GetSubViewHeight() = 0;
};

// The game paths, each ending in a backslash.
class IQuillPath {
public:
    virtual const char* GetGameFolder() = 0;
    virtual const char* GetGameFolderCopy() = 0;
    virtual const char* GetSaveFolder() = 0;
    virtual ~IQuillPath() = default;
};

// The game version the compiled script declares (100 when it declares none).
class IGameVersion {
public:
    virtual void Set(int version) = 0;
    virtual int Get() = 0;
    virtual ~IGameVersion() = default;
};

class ITimer {
public:
    // Milliseconds since the timer was last reset, from the clock that never
    // goes back.
    virtual std::uint32_t GetTime() = 0;
    virtual ~ITimer() = default;
};

// Two tables of texts by key that live as long as the main system, for
// scripts to hand values across reloads. Keys are ordered byte-wise.
class ISystemVariable {
public:
    virtual bool Exists(const char* key) = 0;
    virtual void Set(const char* key, const char* value) = 0;
    // "" for a key that is absent.
    virtual const char* Get(const char* key) = 0;
    virtual int GetCount() = 0;
    // The value of the index-th key; "" outside the table.
    virtual const char* GetValueAt(int index) = 0;
    virtual void Remove(const char* key) = 0;

    // The same on the second table.
    virtual bool Exists2(const char* key) = 0;
    virtual void Set2(const char* key, const char* value) = 0;
    virtual const char* Get2(const char* key) = 0;
    virtual int GetCount2() = 0;
    virtual const char* GetValueAt2(int index) = 0;
    virtual void Remove2(const char* key) = 0;
    virtual ~ISystemVariable() = default;
};
