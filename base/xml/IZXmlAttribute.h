#pragma once
// One attribute of an element. Every attribute wrapper belongs to the caller
// and is released with Release; releasing it frees nothing else.

class IZXmlAttribute {
public:
    virtual void Release() = 0;
    // A new wrapper (the caller's) for the neighbouring attribute, or null at the end.
    virtual IZXmlAttribute* Next() = 0;
    virtual IZXmlAttribute* Previous() = 0;
    virtual int SetName(const char* name) = 0;
    virtual const char* GetName() = 0;
    // A null value stores the empty text.
    virtual int SetValue(const char* value) = 0;
    virtual const char* GetValue() = 0;

protected:
    virtual ~IZXmlAttribute() = default;
};
