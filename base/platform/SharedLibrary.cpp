/*
 * Wraps a dlopen handle so that one object owns it and closes it. Open replaces whatever was
 * loaded, Symbol looks names up in the current handle, and both keep the loader's message in
 * m_error.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <utility>

SharedLibrary::~SharedLibrary() { Close(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool SharedLibrary::Open(const std::string& absolutePath) {
    // Runs before the path is checked, so a refused or failed Open also leaves the earlier library
    // unloaded.
    Close();
    if (absolutePath.empty() || absolutePath[0] != '/') {
        m_error = "not an absolute path: " + absolutePath;
        return false;
    }
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the library's symbols from serving libraries loaded later.
    m_handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* why = dlerror();
        m_error = why != nullptr ? why : "cannot load " + absolutePath;
        return false;
    }
    m_error.clear();
    return true;
}

void SharedLibrary::Close() {
    // Addresses obtained from Symbol must not be used after this, as the code may be unmapped.
    if (m_handle != nullptr) dlclose(m_handle);
    m_handle = nullptr;
}

void* SharedLibrary::Symbol(const char* name) const {
    if (m_handle == nullptr || name == nullptr) return nullptr;
    // Clears any older error, so the dlerror call below can only report on this lookup.
    dlerror();
    void* address = dlsym(m_handle, name);
    if (address == nullptr) {
        const char* why = dlerror();
        m_error = why != nullptr ? why : std::string("no symbol ") + name;
    }
    return address;
}
