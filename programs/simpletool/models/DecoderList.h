#pragma once
// The decoders found by a search, in the order their replies came: one row
// per decoder id, at most kMaxRows rows (a flood of replies, spoofed or not,
// cannot grow it further).
#include <string>
#include <vector>

#include "simpletool/models/DecoderRecord.h"

struct DecoderRow {
    std::string source;  // the replying decoder's tag: where its configuration goes
    DecoderRecord record;
};

class DecoderList {
public:
    enum class Added { kRow, kDuplicate, kNotARecord, kFull };
    static constexpr size_t kMaxRows = 1024;

    // A reply's payload: a row when it is a record of a decoder not yet listed.
    Added Add(const std::string& source, const void* payload, int length);
    void Clear() { m_rows.clear(); }
    const std::vector<DecoderRow>& Rows() const { return m_rows; }

    // The seven texts of a row's list columns; the type's is the key of its
    // text in the tool's section of the language ("software", "hardware").
    static std::vector<std::string> ColumnTexts(const DecoderRecord& record);

private:
    std::vector<DecoderRow> m_rows;
};
