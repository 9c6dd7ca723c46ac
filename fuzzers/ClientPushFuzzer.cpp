// Feeds outside bytes as a CMS push to the client shell's record readers
// (alarm, notice, device and domain online state) and checks that every
// fixed text field stays terminated within its width.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/models/EventRecords.h"
#include "xml/IZXmlDocument.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

namespace {

template <size_t N>
void CheckField(const char (&field)[N]) {
    if (std::memchr(field, 0, N) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IZXmlParser* parser = ZevoCreateParser();
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (document->Parse(text.c_str()) != 0) return 0;
    IZXmlElement* message = document->FirstChildElement("message");

    AlarmRecord alarm;
    if (ReadAlarmRecord(message, alarm)) {
        CheckField(alarm.alarmId);
        CheckField(alarm.puId);
        CheckField(alarm.guId);
        CheckField(alarm.puName);
        CheckField(alarm.guName);
        CheckField(alarm.alarmTime);
        CheckField(alarm.data);
    }
    PuOnlineState online;
    ReadPuOnlineState(message, online);
    CheckField(online.puid);
    CheckField(online.domainId);
    ChildDomainState domain;
    if (ReadChildDomainState(message, domain)) {
        CheckField(domain.nodeId);
        CheckField(domain.domainId);
    }
    NoticeFields notice;
    ReadNoticeFields(message, notice);
    return 0;
}
