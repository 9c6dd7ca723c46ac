/*
 * Helpers for tests that save and load real files: a scratch folder per process, whole-file binary
 * access, printing to a string and xmllint run as a child process.
 */
#include "XmlTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

std::string TestFolder() {
    // The static initialiser runs once, so the folder is emptied on the first call and later calls
    // keep what earlier tests wrote.
    static const std::string folder = [] {
        std::string path = std::string(ZEVO_ARTIFACT_DIR) + "/xml-" + std::to_string(::getpid()) + "/";
        fs::remove_all(path);
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string PrintedText(IZXmlDocument* document) {
    // A null buffer of size 0 makes Print return the length, which sizes the string for the second
    // call.
    int length = document->Print(nullptr, 0);
    std::string text(static_cast<size_t>(length), '\0');
    document->Print(text.data(), length);
    return text;
}

std::string XmllintComplaint(const std::string& path) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "xmllint is missing: install the Debian package libxml2-utils";
        return "xmllint missing";
    }
    // 2>&1 is needed because popen reads only standard output, while xmllint complains on standard
    // error.
    std::string command = "xmllint --noout '" + path + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe) return "cannot run xmllint";
    std::string output;
    std::array<char, 512> chunk{};
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe.get()) != nullptr) output += chunk.data();
    // release() hands over the pipe, so the unique_ptr does not close it a second time, and pclose
    // yields the exit status.
    int status = ::pclose(pipe.release());
    if (status != 0 && output.empty()) output = "xmllint failed";
    return status == 0 ? std::string() : output;
}

int CountTemporaryFiles(const std::string& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp") != std::string::npos) ++count;
    }
    return count;
}
