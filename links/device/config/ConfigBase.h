#pragma once
// The base of the configuration sub-objects: a pointer to the owning object,
// whose reference count they share. Taking a sub-interface adds a reference to
// the owner; releasing it releases the owner.
#include <cstdint>

template <class Owner, class Interface>
class CConfigBase : public Interface {
public:
    explicit CConfigBase(Owner& owner) : m_owner(owner) {}
    virtual ~CConfigBase() = default;
    CConfigBase(const CConfigBase&) = delete;
    CConfigBase& operator=(const CConfigBase&) = delete;

    int32_t AddRef() override { return m_owner.AddRef(); }
    int32_t Release() override { return m_owner.Release(); }

protected:
    Owner& m_owner;
};
