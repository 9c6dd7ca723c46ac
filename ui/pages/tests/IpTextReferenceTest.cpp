// IsValidIpText against Python's ipaddress.IPv4Address as the reference: a
// table of the cases that matter and a few thousand generated texts (near
// misses of valid addresses and random strings of digits, dots, signs and
// blanks) must get the same verdict from both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pages/FieldBinding.h"

namespace {

const char kPython[] = "/usr/bin/python3";  // Debian's own python3

// Python's verdict ("1" or "0") for each text, one per line.
std::string ReferenceVerdicts(const std::vector<std::string>& texts) {
    char path[] = "/tmp/zevo-iptext-XXXXXX";
    // mkstemp fills in the X's and creates the file, so path must be a writable array. Only the
    // name is needed afterwards: the stream below opens the file again.
    const int fd = mkstemp(path);
    // An empty result makes the caller's size check fail.
    if (fd < 0) return {};
    close(fd);
    {
        // The inner block closes the stream, so the texts are written out before Python opens the
        // file.
        std::ofstream file(path);
        for (const std::string& text : texts) file << text << '\n';
    }
    // The script sits in single quotes for the shell, so it may use only double quotes itself.
    // Splitting at newlines and dropping the last piece keeps an empty text as a line of its own
    // and leaves blanks intact, so verdict n belongs to text n.
    const std::string command = std::string(kPython) +
                                " -c 'import ipaddress,sys\n"
                                "out=[]\n"
                                "for line in open(sys.argv[1]).read().split(\"\\n\")[:-1]:\n"
                                "    try:\n"
                                "        ipaddress.IPv4Address(line); out.append(\"1\")\n"
                                "    except ValueError:\n"
                                "        out.append(\"0\")\n"
                                "print(\"\".join(out))' " +
                                path;
    std::string verdicts;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, pipe)) verdicts += buffer;
        pclose(pipe);
    }
    std::remove(path);
    while (!verdicts.empty() && verdicts.back() == '\n') verdicts.pop_back();
    return verdicts;
}

std::vector<std::string> GeneratedTexts() {
    // A fixed seed and plain remainders, not library distributions, give the same texts on each
    // run.
    std::mt19937 random(20261215);
    std::vector<std::string> texts;
    // The dot appears twice so that it is drawn 2 times in 15.
    const std::string alphabet = "0123456789..-+ ";
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 19);
        for (int c = 0; c < length; ++c) text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    // Near misses: four numbers around the edges, sometimes padded or cut.
    const int edges[] = {0, 1, 9, 10, 99, 100, 255, 256, 999, 1000, -1};
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        for (int part = 0; part < 4; ++part) {
            if (part) text += '.';
            // One part in ten gets an extra zero in front, giving forms such as 010 or 00.
            if (random() % 10 == 0) text += '0';
            text += std::to_string(edges[random() % std::size(edges)]);
        }
        // One text in six gets a fifth part, one in six loses its fourth, one in six starts with a
        // blank; the other half stay as built.
        switch (random() % 6) {
        case 0:
            text += ".1";
            break;
        case 1:
            text = text.substr(0, text.rfind('.'));
            break;
        case 2:
            text = " " + text;
            break;
        default:
            break;
        }
        texts.push_back(text);
    }
    return texts;
}

TEST(IpTextReference, AgreesWithPythonsIpv4Address) {
    ASSERT_EQ(access(kPython, X_OK), 0) << "python3 is missing: install the Debian package python3";
    std::vector<std::string> texts = {
        "192.168.1.1", "255.255.255.255", "0.0.0.0",   "",          "192.168.001.1", " 1.2.3.4", "1.2.3.4 ",
        "256.1.1.1",   "-1.2.3.4",        "1.2.3",     "1.2.3.4.5", "1..2.3",        "+1.2.3.4", "1.2.3.4a",
        "01.2.3.4",    "1.2.3.04",        "127.0.0.1", "a.b.c.d",   "1.2.3.255",     "1.2.3.-0", "00.0.0.0",
    };
    const std::vector<std::string> generated = GeneratedTexts();
    texts.insert(texts.end(), generated.begin(), generated.end());
    const std::string reference = ReferenceVerdicts(texts);
    // Checked before the loop, which indexes reference by text number.
    ASSERT_EQ(reference.size(), texts.size()) << "python3 gave no verdicts";
    size_t disagreements = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        // The texts are all ASCII, so widening them char by char is a correct conversion.
        const bool ours = IsValidIpText(std::wstring(texts[i].begin(), texts[i].end()));
        const bool python = reference[i] == '1';
        // The count rises only on a mismatch, as && stops early; the first 20 are printed and the
        // rest only counted.
        if (ours != python && ++disagreements <= 20)
            ADD_FAILURE() << "\"" << texts[i] << "\": ours " << ours << ", Python " << python;
    }
    EXPECT_EQ(disagreements, 0u);
}

}  // namespace
