#pragma once
// The plain logic of a parameter page (no widgets): it loads one record of
// one device through a sub-interface of the device-configuration object,
// keeps what the device last reported or accepted, and applies an edited
// record only when it differs from that.
//
//   ParamPageModel<IZDevCfg, PlatformInfo> model(config, target,
//       {&IDeviceConfig::GetDevCfg, &IZDevCfg::GetPlatformInfo, &IZDevCfg::SetPlatformInfo});
//   if (model.Load() == PageLoad::Loaded) Show(model.Stored());
//   switch (model.Apply([&](PlatformInfo& fresh) { return ReadControls(fresh); })) ...
//
// Every record starts zero-filled, bytes after a text's terminator included:
// records are compared over their whole size, so nothing left over from an
// earlier fill may count as a change. The edited record starts as a copy of
// the stored one, so a field the page does not show (or cannot show) goes
// back as the device reported it. The caller's thread waits for each
// request (the user-interface thread keeps painting, see IZevoCommand::Request).
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "device/IDeviceConfig.h"
#include "pages/PageTarget.h"

enum class PageLoad {
    Loaded,       // the stored record holds the device's values
    NoInterface,  // no sub-interface: nothing asked, nothing filled
    Failed,       // the Get operation failed (LastResult): nothing to show
};

enum class PageApply {
    Sent,         // the device accepted the record; it is now the stored one
    Unchanged,    // equal to the stored record: nothing sent
    NoInterface,  // no sub-interface: nothing read, checked or sent
    CheckFailed,  // the read refused a value: nothing sent
    Refused,      // the Set operation failed (LastResult); the stored record stays
    NotLoaded,    // the record was never read: a record built on zeros is never sent
};

// Where a page's record comes from: the sub-interface getter of the
// device-configuration object and the record's Get and Set operations (no Set
// for a page that only shows).
template <class Interface, class Record>
struct PageRecordOps {
    Interface* (IDeviceConfig::*take)();
    int32_t (Interface::*get)(const char*, const char*, const char*, Record*);
    int32_t (Interface::*set)(const char*, const char*, const char*, const Record*) = nullptr;
};

// The same for a record whose Get and Set take more than the device's three
// texts (a port number, an alarm kind, which picture): the calls themselves.
template <class Interface, class Record>
struct PageRecordCalls {
    Interface* (IDeviceConfig::*take)();
    std::function<int32_t(Interface&, Record*)> get;
    std::function<int32_t(Interface&, const Record*)> set;  // empty for a record that is only shown
};

template <class Record>
Record ZeroRecord() {
    Record record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// Records compared as 32-bit words over their whole size: equal words are equal bytes.
template <class Record>
bool SameRecord(const Record& a, const Record& b) {
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// The edited record with every 32-bit word the operator left as it was shown
// put back to what the device reported. A control that cannot hold the
// device's value (a slider past its range, a time past 23:59:59, a mode no
// radio button stands for) shows another one; reading that back unchanged
// must not change the record. For records of 32-bit numbers: a word of a
// text could mix the edit with the device's bytes.
template <class Record>
Record KeepUntouched(const Record& edited, const Record& shown, const Record& stored) {
    static_assert(sizeof(Record) % sizeof(int32_t) == 0, "a record of 32-bit words");
    Record kept = edited;
    auto* out = reinterpret_cast<unsigned char*>(&kept);
    const auto* was = reinterpret_cast<const unsigned char*>(&shown);
    const auto* device = reinterpret_cast<const unsigned char*>(&stored);
    for (size_t at = 0; at < sizeof(Record); at += sizeof(int32_t))
        if (std::memcmp(out + at, was + at, sizeof(int32_t)) == 0) std::memcpy(out + at, device + at, sizeof(int32_t));
    return kept;
}

template <class Interface, class Record>
class ParamPageModel {
public:
    ParamPageModel(IDeviceConfig* config, PageTarget target, PageRecordOps<Interface, Record> ops)
        : ParamPageModel(config, target, CallsOf(target, ops)) {}
    ParamPageModel(IDeviceConfig* config, PageTarget target, PageRecordCalls<Interface, Record> calls)
        : m_config(config),
          m_target(std::move(target)),
          m_calls(std::move(calls)),
          m_stored(ZeroRecord<Record>()),
          m_shown(ZeroRecord<Record>()) {}

    PageLoad Load() {
        SubInterface sub(m_config, m_calls.take);
        if (!sub.get) return PageLoad::NoInterface;
        Record answer = ZeroRecord<Record>();
        m_lastResult = m_calls.get(*sub.get, &answer);
        m_loaded = m_lastResult == 0;
        // A refused or incomplete answer leaves the stored record as it was.
        if (m_loaded) {
            m_stored = answer;
            m_marked = false;  // the page shows the new record and marks it again
        }
        return m_loaded ? PageLoad::Loaded : PageLoad::Failed;
    }

    // `read(fresh)` overwrites the shown fields of a copy of the stored
    // record from the controls and checks them; false when it refused a value
    // (after telling the operator).
    template <class Read>
    PageApply Apply(Read&& read) {
        SubInterface sub(m_config, m_calls.take);
        if (!sub.get) return PageApply::NoInterface;
        if (!m_loaded) return PageApply::NotLoaded;
        Record shownNow = m_stored;
        if (!read(shownNow)) return PageApply::CheckFailed;
        const Record fresh = m_marked ? KeepUntouched(shownNow, m_shown, m_stored) : shownNow;
        if (SameRecord(fresh, m_stored) || !m_calls.set) return PageApply::Unchanged;
        m_lastResult = m_calls.set(*sub.get, &fresh);
        if (m_lastResult != 0) return PageApply::Refused;
        m_stored = fresh;
        m_shown = shownNow;
        return PageApply::Sent;
    }

    // What the controls read back right after they showed the stored record,
    // for a page whose controls cannot hold every value the device may
    // report: Apply then keeps each 32-bit word the operator left as shown at
    // the device's value (KeepUntouched).
    void MarkShown(const Record& shown) {
        m_shown = shown;
        m_marked = true;
    }

    const Record& Stored() const { return m_stored; }
    bool IsLoaded() const { return m_loaded; }
    int32_t LastResult() const { return m_lastResult; }
    const PageTarget& Target() const { return m_target; }

private:
    // One reference to the sub-interface for one operation, released on every path.
    struct SubInterface {
        SubInterface(IDeviceConfig* config, Interface* (IDeviceConfig::*take)())
            : get(config ? (config->*take)() : nullptr) {}
        ~SubInterface() {
            if (get) get->Release();
        }
        SubInterface(const SubInterface&) = delete;
        SubInterface& operator=(const SubInterface&) = delete;
        Interface* get;
    };

    static PageRecordCalls<Interface, Record> CallsOf(const PageTarget& target, PageRecordOps<Interface, Record> ops) {
        PageRecordCalls<Interface, Record> calls{ops.take, {}, {}};
        calls.get = [target, get = ops.get](Interface& sub, Record* record) {
            return (sub.*get)(target.puId.c_str(), target.domainId.c_str(), target.route.c_str(), record);
        };
        if (ops.set) {
            calls.set = [target, set = ops.set](Interface& sub, const Record* record) {
                return (sub.*set)(target.puId.c_str(), target.domainId.c_str(), target.route.c_str(), record);
            };
        }
        return calls;
    }

    IDeviceConfig* m_config;  // borrowed: all pages of the panel share it
    PageTarget m_target;
    PageRecordCalls<Interface, Record> m_calls;
    Record m_stored;
    Record m_shown;  // meaningful once m_marked
    bool m_marked = false;
    bool m_loaded = false;
    int32_t m_lastResult = 0;
};
