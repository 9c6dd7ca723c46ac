/*
 * Turns search replies into list rows, testing size, then duplicate id, then room, and formats a
 * record's column texts.
 */
#include "simpletool/models/DecoderList.h"

#include <cstring>

#include "simpletool/models/DecoderText.h"

DecoderList::Added DecoderList::Add(const std::string& source, const void* payload, int length) {
    if (!payload || length != static_cast<int>(sizeof(DecoderRecord))) return Added::kNotARecord;
    // Copied with memcpy because the payload carries no alignment promise; the length check above
    // keeps the read within it.
    DecoderRow row;
    row.source = source;
    std::memcpy(&row.record, payload, sizeof row.record);
    for (const DecoderRow& listed : m_rows)
        if (listed.record.decoderId == row.record.decoderId) return Added::kDuplicate;
    // Tested after the duplicate scan, so a full list still answers kDuplicate for an id it holds.
    if (m_rows.size() >= kMaxRows) return Added::kFull;
    m_rows.push_back(row);
    return Added::kRow;
}

std::vector<std::string> DecoderList::ColumnTexts(const DecoderRecord& record) {
    return {std::to_string(record.decoderId),   record.decodingType == kSoftwareDecoding ? "software" : "hardware",
            std::to_string(record.screenCount), DecoderText(record.name),
            DecoderText(record.platformId),     DecoderText(record.platformIp),
            std::to_string(record.platformPort)};
}
