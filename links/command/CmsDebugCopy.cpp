/*
 * Writes a blanked copy of a message to a private debug folder, leaving the caller's document
 * alone. SaveCmsDebugCopy first asks CmsDebugCopyFolder whether copies are on, then clones the
 * message, blanks the clone, prints it to memory and writes the file in one go. Blanking walks the
 * clone from its root down and must come before printing, since nothing filters the text
 * afterwards. Any step that fails ends the work without a word to the caller.
 */
#include "command/CmsDebugCopy.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/UrlCredentials.h"
#include "platform/PrivateFile.h"
#include "xml/IZXmlParser.h"

namespace {

void BlankSecretAttributes(IZXmlElement* element) {
    for (IZXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;) {
        if (IsSecretFieldName(attribute->GetName())) attribute->SetValue("");
        // The next attribute is fetched before this one is released, because the handle must not
        // be used after that.
        IZXmlAttribute* next = attribute->Next();
        attribute->Release();
        attribute = next;
    }
}

// A media URL with a user or password in it (before the host or as a parameter).
bool CarriesCredentials(const char* text) {
    if (!text || !std::strstr(text, "://")) return false;
    // Stripping the credentials changes the text only if there were some, so a difference is the
    // answer.
    return UrlWithoutCredentials(text) != text;
}

// Documents read from outside nest at most a few hundred levels, so the
// recursion stays shallow.
void BlankSecrets(IZXmlElement* element) {
    for (IZXmlElement* child = element->FirstChildElement(nullptr); child; child = child->NextSiblingElement()) {
        BlankSecretAttributes(child);
        if (IsSecretFieldName(child->GetName())) {
            // The whole field goes blank, even when it holds a record.
            while (IZXmlElement* inner = child->FirstChildElement(nullptr)) child->RemoveChild(inner);
            child->SetText("", 0);
        } else if (CarriesCredentials(child->GetText(nullptr))) {
            child->SetText("", 0);
        } else {
            BlankSecrets(child);
        }
    }
}

// A write may take fewer bytes than asked, so the loop moves on by what was taken. An interrupted
// call is repeated; any other error, or no progress, gives false.
bool WriteWhole(int fd, const char* data, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

bool IsSecretFieldName(const char* name) {
    if (!name) return false;
    std::string lower(name);
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    for (char& c : lower) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
    for (const char* secret : {"password", "passwd", "pwd", "sessionid"}) {
        if (lower.find(secret) != std::string::npos) return true;
    }
    return false;
}

std::string CmsDebugCopyFolder() {
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    // Only an absolute path counts. A relative or unset one falls back to HOME, and without an
    // absolute HOME copies are off.
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return std::string();
        base = std::string(home) + "/.local/state";
    }
    std::string folder = base + "/zevo/test_status/";
    struct stat info;
    if (::lstat(folder.c_str(), &info) != 0) return std::string();
    // Any permission bit for group or others turns copies off: 0700 & 077 is 0 and passes, 0750 &
    // 077 is 050 and does not.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) return std::string();
    return folder;
}

void SaveCmsDebugCopy(IZXmlDocument* message, const std::string& fileName) {
    if (!message || fileName.empty() || fileName.find('/') != std::string::npos) return;
    std::string folder = CmsDebugCopyFolder();
    if (folder.empty()) return;
    IZXmlDocument* copy = static_cast<IZXmlDocument*>(message->Clone());
    if (!copy) return;
    BlankSecrets(copy);
    // The first Print only measures. For a length of 100 the buffer gets 101 bytes, room for the
    // terminating zero, and 100 go to the file.
    int length = copy->Print(nullptr, 0);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1);
    if (length > 0) copy->Print(text.data(), length + 1);
    copy->Release();
    int fd = OpenPrivateFile((folder + fileName).c_str(), PrivateFileMode::Truncate);
    if (fd < 0) return;
    WriteWhole(fd, text.data(), static_cast<size_t>(length > 0 ? length : 0));
    ::close(fd);
}
