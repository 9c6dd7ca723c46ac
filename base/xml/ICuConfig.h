#pragma once
// The client's settings file tav/config/<name> beside ZevoParseXml: root "CU",
// one element per section, one per key, the value as its text (UTF-8).

class ICuConfig {
public:
    // One reference less; the object goes at the last one.
    virtual void Release() = 0;
    // Binds the object to tav/config/<name> and reads it. The shared object is
    // bound by the first Load in the process; later loads return 0 at once.
    // -1 when the file cannot be read; the object then starts empty and
    // creates the file on the first SetValue.
    virtual int Load(const char* name) = 0;
    // The value, or null when the section or key is missing. Valid until the
    // value changes.
    virtual const char* GetValue(const char* section, const char* key) = 0;
    // Stores the value (null stores the empty text) and saves the file at once.
    // -1 when the file cannot be written; the value is kept in memory.
    virtual int SetValue(const char* section, const char* key, const char* value) = 0;

protected:
    virtual ~ICuConfig() = default;
};
