// Reads outside bytes as a device configuration answer: schedules, area lists,
// IR-cut blocks and field tables, as the configuration interfaces read them.
#include <cstdint>
#include <string>

#include "device/ScheduleCoding.h"
#include "device/config/ConfigFields.h"
#include "device/config/ConfigRecords.h"
#include "device/config/IrcutCoding.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

namespace {

// Each table names members of one struct, so it must be passed to ReadFields together with a
// record of that same struct.
const FieldRule kOsdFields[] = {
    ZEVO_INT(OSDParameter, displayTimeEnable),
    ZEVO_TEXT(OSDParameter, textDisplayData),
    ZEVO_FIELD(OSDParameter, maxWidth, FieldKind::Raw),
};
const FieldRule kPointFields[] = {ZEVO_BYTE(PresetPoint, presetNo),
                                  ZEVO_FIELD(PresetPoint, presetName, FieldKind::Raw)};

}  // namespace

// Every reader gets the same message element whatever it describes, and no result is checked, so a
// fault shows only as a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IZXmlParser* parser = ZevoCreateParser();
    // The copy adds the terminator that c_str() promises and raw input lacks; parsing stops at the
    // first zero byte, so the bytes "a", 0, "b" are read as "a".
    const std::string text(reinterpret_cast<const char*>(data), size);
    ZXmlPtr<IZXmlDocument> document(parser->CreateDocument());
    if (document->Parse(text.c_str()) != 0) return 0;
    IZXmlElement* message = document->FirstChildElement("message");
    if (!message) return 0;
    // Zeroed, as are the records below, so members a reader leaves alone hold no stack leftovers.
    MoveAlarmParameter motion{};
    ReadAreas(message, "detectArea", motion.areas, motion.areaCount);
    ReadWeekSchedule(message, motion.schedule);
    IrcutControlInfo ircut{};
    ReadIrcut(message, ircut);
    OSDParameter osd{};
    ReadFields(message, &osd, kOsdFields);
    PresetPoint point{};
    ReadFields(message, &point, kPointFields);
    return 0;
}
