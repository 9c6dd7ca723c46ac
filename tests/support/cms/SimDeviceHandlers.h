#pragma once
// What the simulated CMS answers to the device-access requests: the device
// login and heartbeat (UserLogin, UserHeart), media URLs (GetMediaURL) from a
// URL template or a URL per channel, a store log of a given number of rows
// served in pages (GetStoreLog, GetMssStoreLog), the storage servers of a
// channel (GetGuMss) and map locations (GetGuMapLocation).
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cmssim {

class CmsSimulator;

struct SimMss {
    std::string id;
    std::string name;
    std::vector<std::string> hdGroups;
};

struct SimMapLocation {
    int defenceId = 0;
    int mapId = 0;
    int coordinateX = 0;
    int coordinateY = 0;
};

struct SimDeviceSettings {
    // Device login: with an empty user name every name and password is taken.
    std::string userName;
    std::string password;
    int badLoginCode = 1;
    int keepAliveTime = 30;  // seconds; negative: not sent
    std::string serverTime = "2026-01-01 00:00:00";

    // Media URL of a channel: its own entry, else the template with "{guId}"
    // replaced by the channel id; without either the request is refused (code 1).
    std::map<std::string, std::string> mediaUrls;
    std::string mediaUrlTemplate;
    // A record's URL (media 3): this template when set, else as above.
    std::string recordUrlTemplate;
    std::string decodeName = "ZevoPlayCtrlTav";
    std::string decodePath;

    // Store log: rows 0 .. storeLogRows - 1, answered page by page as asked.
    int storeLogRows = 0;
    int storeLogSession = 7;  // handed out to a search that starts with sessId -1 or 0

    // Storage servers of every channel.
    std::vector<SimMss> mss;
    // Map locations per channel; other channels are refused (code 1).
    std::map<std::string, SimMapLocation> mapLocations;
};

// The <device> element of the simulator's configuration file, the defaults
// when there is none; nothing, with a reason, when the file is unreadable or
// the element malformed:
//
// <cmsSimulator>
//   <device userName="" password="" keepAliveTime="30" mediaUrlTemplate="rtsp://127.0.0.1:8554/test"
//           recordUrlTemplate="" decodeName="ZevoPlayCtrlTav" storeLogRows="120">
//     <media guId="..." url="..."/>
//     <mss id="..." name="..." hdGroups="HD-1,HD-2"/>
//     <mapLocation guId="..." defenceId="1" mapId="2" x="10" y="20"/>
//   </device>
// </cmsSimulator>
std::optional<SimDeviceSettings> ParseDeviceSettings(const std::string& text, std::string& error);
std::optional<SimDeviceSettings> LoadDeviceSettings(const std::string& path, std::string& error);

// Installs the handlers in the simulator's table (replacing earlier ones).
void InstallDeviceHandlers(CmsSimulator& simulator, const SimDeviceSettings& settings);

// The begin time text of store-log row `index` ("YYYY-MM-DD hh:mm:ss", a minute per row from 2026-01-01).
std::string SimStoreLogBegin(int index);

}  // namespace cmssim
