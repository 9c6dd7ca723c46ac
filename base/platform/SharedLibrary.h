#pragma once
// A library loaded at run time by its absolute path (never through a search
// path), unloaded when the owner goes.
#include <string>

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library; a relative path is refused. Unloads an earlier one first.
    bool Open(const std::string& absolutePath);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }

    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    template <class Function>
    Function Get(const char* name) const {
        return reinterpret_cast<Function>(Symbol(name));
    }

    // Why the last Open or Symbol failed.
    const std::string& LastError() const { return m_error; }

private:
    void* m_handle = nullptr;
    mutable std::string m_error;
};
