#pragma once
// What the alarm linkage list asks of the map manager.
#include <optional>
#include <string>

class ILinkageListOwner {
public:
    // A go-map icon of a row of the shown area.
    virtual void GoToLinkage(int areaId, int seq, int column, const std::string& domainId) = 0;
    // A ticked row was deleted: its record goes, and its blinking.
    virtual void RemoveLinkage(int seq, int areaId, const std::string& domainId) = 0;
    // The map name of a linked channel's cell.
    virtual std::optional<std::string> LinkageTip(int seq, int column) const = 0;

protected:
    virtual ~ILinkageListOwner() = default;
};
