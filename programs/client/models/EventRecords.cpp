/*
 * Turns the child elements of a CMS message into fixed-size records and notice fields. The readers
 * fetch every text through MessageField and then convert it, either to a number or into a char
 * array. ReadAlarmRecord and ReadChildDomainState collect what they require before touching the
 * record, so a false result leaves the caller's record as it was. ReadNoticeFields writes straight
 * into its output, which may be partly filled when it returns false.
 */
#include "client/models/EventRecords.h"

#include "common/StringUtil.h"
#include "platform/TextCodec.h"
#include "xml/IZXmlElement.h"

#include <cstring>

// An element that is present but empty counts as found and gives "". When the result is false,
// `text` keeps its earlier value, so callers use it only after a true result.
bool MessageField(IZXmlElement* message, const char* name, std::string& text) {
    if (!message) return false;
    // The child wrapper belongs to the message element and goes with it.
    IZXmlElement* child = message->FirstChildElement(name);
    if (!child) return false;
    text = TextOrEmpty(child->GetText());
    return true;
}

namespace {

// N is deduced from the array itself, so the limit follows the field if its size changes in the
// record.
template <size_t N>
void PutAnsi(char (&field)[N], const std::string& utf8) {
    CopyTextToField(field, N, Utf8ToAnsi(utf8).c_str());
}

// Copies the bytes as they came, without the code page conversion of PutAnsi.
template <size_t N>
void PutReceived(char (&field)[N], const std::string& text) {
    CopyTextToField(field, N, text.c_str());
}

}  // namespace

bool ReadAlarmRecord(IZXmlElement* message, AlarmRecord& record) {
    static const char* const kRequired[] = {"alarmId", "puId",      "guId",       "puName",
                                            "guName",  "alarmType", "actionType", "alarmTime"};
    // Parallel to kRequired: the indexes used below, such as 6 for actionType and 7 for alarmTime,
    // depend on the order of the names there.
    std::string values[8];
    for (int i = 0; i < 8; ++i) {
        if (!MessageField(message, kRequired[i], values[i])) return false;
    }
    const int32_t actionType = StrToInt(values[6]);
    if (actionType == 1) return false;
    std::memset(&record, 0, sizeof record);
    PutAnsi(record.alarmId, values[0]);
    PutAnsi(record.puId, values[1]);
    PutAnsi(record.guId, values[2]);
    PutAnsi(record.puName, values[3]);
    PutAnsi(record.guName, values[4]);
    record.alarmType = StrToInt(values[5]);
    record.actionType = actionType;
    PutReceived(record.alarmTime, values[7]);
    std::string data;
    // The only optional field: without it the zeroed array stays an empty string.
    if (MessageField(message, "data", data)) PutAnsi(record.data, data);
    return true;
}

void ReadPuOnlineState(IZXmlElement* message, PuOnlineState& record) {
    std::memset(&record, 0, sizeof record);
    std::string text;
    if (MessageField(message, "puid", text)) PutReceived(record.puid, text);
    if (MessageField(message, "domainId", text)) PutReceived(record.domainId, text);
    if (MessageField(message, "puState", text)) record.puState = StrToInt(text);
}

bool ReadChildDomainState(IZXmlElement* message, ChildDomainState& record) {
    std::string domainId, state;
    if (!MessageField(message, "domainId", domainId) || !MessageField(message, "childState", state)) return false;
    std::memset(&record, 0, sizeof record);
    record.kind = kDomainNodeKind;
    // The one domain id fills both fields, since the node described here is the domain itself.
    PutReceived(record.nodeId, domainId);
    PutReceived(record.domainId, domainId);
    record.childState = StrToInt(state);
    return true;
}

void CutNoticeText(std::string& utf8) {
    // A character that would straddle the limit is dropped whole: a three-byte one starting at
    // byte 4095 leaves 4095 bytes.
    if (utf8.size() > kMaxNoticeTextBytes) utf8.resize(Utf8SafePrefix(utf8.data(), utf8.size(), kMaxNoticeTextBytes));
}

bool ReadNoticeFields(IZXmlElement* message, NoticeFields& fields) {
    std::string id, content;
    if (!MessageField(message, "messageId", id) || !MessageField(message, "parameter1", fields.parameter1) ||
        !MessageField(message, "parameter2", fields.parameter2) ||
        !MessageField(message, "parameter3", fields.parameter3) || !MessageField(message, "content", content)) {
        return false;
    }
    fields.messageId = StrToInt(id);
    // Cutting waits until all fields are known to be present; `content` is only checked for
    // presence.
    for (std::string* text : {&fields.parameter1, &fields.parameter2, &fields.parameter3}) CutNoticeText(*text);
    return true;
}
